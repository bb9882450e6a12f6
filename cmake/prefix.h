// What most files use: read first by every batch of a Qt-using target, or
// precompiled when files are compiled one by one. A file still includes the
// other Qt classes it uses itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
