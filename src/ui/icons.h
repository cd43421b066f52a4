#pragma once

#include <QByteArray>
#include <QIcon>
#include <string_view>

// The program's images by name, drawn from our own SVG resources: "button_ok",
// "edit_add.png" and "edit_add" name the same picture. An unknown name gives a null icon.
QIcon iconNamed(std::string_view name);

// An icon drawn from SVG text, rendered afresh at the pixels of the screen it is shown on.
QIcon iconFromSvg(QByteArray svg);
