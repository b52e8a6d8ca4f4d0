#pragma once
// The icon that stands for every icon that cannot be found: 32 x 32, a
// black question mark on a transparent background, drawn without shades
// so that it keeps to the 16 standard colours.
#include <QImage>

QImage QuestionIconImage();
