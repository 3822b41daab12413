#pragma once

#include "util/WindowPlacement.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

// Checks of fitted texts measure with the program's own font. On a machine without it every
// measure is of another font (or of boxes), and the checks would pass or fail by chance: fail.
inline void RequireDesignFont()
{
    qrv::ApplyDesignFont();
    const QString family = QFontInfo(QApplication::font()).family();
    QVERIFY2(family == QStringLiteral("Liberation Sans"),
             qPrintable(QStringLiteral("Liberation Sans is not installed; the font resolved is '") + family + u'\''));
}
