// The tray menu's window openers and the appointments reminder at start.
#include "unit_main.h"

#include "unit_shared.h"

void TForm_Main::KontaktyClick() {
    // The contacts window opens here.
}

void TForm_Main::TerminyClick() {
    // The appointments window opens here.
}

void TForm_Main::BiorytmyClick() {
    // The biorhythm window opens here.
}

void TForm_Main::KalkulacjeClick() {
    // The calculations window opens here.
}

void TForm_Main::InformacjeClick() {
    // The about window opens here.
}

void TForm_Main::Pomoc1Click() {
    // The help page opens here.
}

void TForm_Main::PrzypomnienieNaStarcie() {
    // The appointments window's reminder runs here.
}
