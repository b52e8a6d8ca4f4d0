#pragma once
// The organiser's own pictures, drawn at start: the tray face in its three
// looks and the menu images.
#include <QIcon>
#include <vector>

namespace pictures {

enum class Face { EyesClosed, EyesOpen, Red };
QIcon trayFace(Face look);
// Ten 16 x 16 images; the menu uses 0 (desk telephone), 1 (burst),
// 2 (light bulb), 4 (calendar sheet), 6 (ringing telephone), 8 (book with
// a question mark) and 9 (keyboard).
std::vector<QIcon> menuImages();

} // namespace pictures
