#pragma once
// The organiser's own pictures: the tray face in its three looks and the
// menu images. Each is drawn once for the program and shared by every
// window that shows it.
#include <QCoreApplication>
#include <QIcon>
#include <utility>
#include <vector>

namespace pictures {

enum class Face { EyesClosed, EyesOpen, Red };
QIcon trayFace(Face look);
// Ten 16 x 16 images; the menu uses 0 (desk telephone), 1 (burst),
// 2 (light bulb), 4 (calendar sheet), 6 (ringing telephone), 8 (book with
// a question mark) and 9 (keyboard).
const std::vector<QIcon>& menuImages();

// What Make draws, made on its first use (the application must exist) and
// held until the application ends. Every window gets the same pixmaps, so
// Qt's process-wide pixmap cache files each of them once; a fresh drawing
// per window would leave a new entry there at every opening.
template <auto Make>
const auto& Shared() {
    using T = decltype(Make());
    static T* held = nullptr;
    if (!held) {
        Q_ASSERT(QCoreApplication::instance());
        held = new T(Make());
        // Called from the application's destructor, while the GUI still
        // exists; a later application draws them anew.
        qAddPostRoutine([] { delete std::exchange(held, nullptr); });
    }
    return *held;
}

} // namespace pictures
