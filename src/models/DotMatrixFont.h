#pragma once

#include <QFont>
#include <QString>
#include <functional>

// The display typeface of every screen: the first installed face of a fixed list of dot-matrix face
// names, looked up in the installed families (listed again whenever the font database changes), else the first name anyway (the platform then draws its own
// fallback for it). Needs a QGuiApplication.
QFont dotMatrixFont(qreal pointSize);
// The same search with another test of whether a face of that exact family is installed.
QFont dotMatrixFont(qreal pointSize, const std::function<bool(const QString& family)>& isInstalled);

// Maps the fallback name to the free dot-matrix face that the system packages install, so a machine
// without any listed face still draws dot-matrix text. Called once at start.
void installDotMatrixFallback();
