/*
 * Builds and fills a window's information panel: a boxed picture with four labels over it that
 * count down to 01/01/2000 from the clock's date. Controls are found by object name and created
 * only when missing, so CreateInfoPanel and FillInfoPanel can both run on the same window. The
 * picture is rendered from an SVG resource and cached in QPixmapCache by size and pixel ratio.
 */
#include "InfoPanel.h"

#include "state/AppContext.h"
#include "util/Dates.h"
#include "util/Twips.h"
#include "util/Accessibility.h"

#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace qrv {

namespace {

const QColor kCountdownColour(192, 192, 192);
const QColor kDesignColour(128, 0, 0);

QString DaysToGoName(int index)
{
    return QStringLiteral("lblDaysToGo(%1)").arg(index);
}

QFont SerifBold(qreal points)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// An existing label is returned untouched, so the caption, font and placement apply only when the
// label is created.
QLabel* FindOrCreateLabel(QWidget* window, const QString& name, const QString& caption, const QFont& font, int top)
{
    if (auto* label = window->findChild<QLabel*>(name))
        return label;
    auto* label = new QLabel(caption, window);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette colour = label->palette();
    colour.setColor(QPalette::WindowText, kDesignColour);
    label->setPalette(colour);
    PlaceTwips(label, 1800, top, 3000, 375);
    label->show();
    return label;
}

// The picture and the four countdown labels over its upper part.
void EnsureInfoPanelControls(QWidget* window)
{
    auto* imgHands = window->findChild<QLabel*>(QStringLiteral("imgHands"));
    if (!imgHands) {
        imgHands = new QLabel(window);
        imgHands->setObjectName(QStringLiteral("imgHands"));
        imgHands->setFrameShape(QFrame::Box);
        PlaceTwips(imgHands, 120, 120, 5895, 5655);
        imgHands->show();
    }
    // The picture is lowered and each label raised, so the labels draw over it whatever order they
    // were created in.
    imgHands->lower();
    FindOrCreateLabel(window, QStringLiteral("lblDaysRemainingLabel"), QStringLiteral("Year 2000 Deadline"),
                      SerifBold(14.25), 480)
        ->raise();
    const QString captions[3] = {QStringLiteral("Days"), QStringLiteral("Working days"), QStringLiteral("Weeks")};
    // The three count labels sit at 960, 1200 and 1440 twips from the top.
    for (int i = 0; i < 3; ++i)
        FindOrCreateLabel(window, DaysToGoName(i), captions[i], SerifBold(9.75), 960 + 240 * i)->raise();
}

} // namespace

QPixmap HandsPicture(QSize size, qreal devicePixelRatio)
{
    // An empty size gives a null pixmap and nothing is cached.
    if (size.isEmpty())
        return {};
    // Every information window shows the same picture: draw it once per size.
    const QString key = QStringLiteral("qrv-hands-%1x%2@%3").arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    QPixmap picture;
    // The cache may have evicted a picture, in which case it is drawn again.
    if (QPixmapCache::find(key, &picture))
        return picture;
    QSvgRenderer renderer(QStringLiteral(":/pictures/hands.svg"));
    // A resource that fails to load gives a null pixmap and caches nothing, so later calls try
    // again.
    if (!renderer.isValid())
        return {};
    // Allocated in device pixels but drawn in logical ones: 400x380 at ratio 1.5 is 600x570 device
    // pixels.
    picture = QPixmap(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(QColor(224, 224, 224));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void ShowCountdown(QWidget* window, QDate today)
{
    // Each label is filled when the window has it; a missing one is skipped.
    auto* heading = window->findChild<QLabel*>(QStringLiteral("lblDaysRemainingLabel"));
    QLabel* daysToGo[3];
    for (int i = 0; i < 3; ++i)
        daysToGo[i] = window->findChild<QLabel*>(DaysToGoName(i));
    for (QLabel* label : {heading, daysToGo[0], daysToGo[1], daysToGo[2]}) {
        if (!label)
            continue;
        QPalette colour = label->palette();
        colour.setColor(QPalette::WindowText, kCountdownColour);
        label->setPalette(colour);
        // The countdown names no box beside it.
        MarkAsNoCaption(label);
    }

    QDate deadline;
    ParseDate(u"01/01/2000", deadline);
    const int days = DaysUntil(deadline, today);
    // The counted texts; a label without one keeps its design caption.
    QStringList counted;
    if (days == 0)
        counted << QStringLiteral("Happy New Year!");
    else if (days == 1)
        counted << QStringLiteral("Only one day");
    else if (days >= 2) {
        // An estimate: five of every seven days, without a calendar.
        counted << QString::number(days) + QStringLiteral(" days")
                << QString::number(int(std::floor(days / 7.0 * 5))) + QStringLiteral(" working days")
                << QString::number(int(std::floor(days / 7.0))) + QStringLiteral(" weeks");
    }
    // The picture is named for what it shows, and speaks the countdown while there is one.
    if (auto* imgHands = window->findChild<QLabel*>(QStringLiteral("imgHands")))
        DescribePicture(imgHands, QStringLiteral("Crossed fingers"), counted.join(QStringLiteral(", ")));
    // Past the deadline every countdown label is hidden, and the picture's description is left
    // empty.
    if (days < 0) {
        for (QLabel* label : {heading, daysToGo[0], daysToGo[1], daysToGo[2]}) {
            if (label)
                label->hide();
        }
        return;
    }
    // On the last two days only the first label is rewritten; the other two keep their captions.
    for (int i = 0; i < counted.size(); ++i) {
        if (daysToGo[i])
            daysToGo[i]->setText(counted[i]);
    }
}

void ShowHandsPicture(QWidget* window)
{
    auto* imgHands = window->findChild<QLabel*>(QStringLiteral("imgHands"));
    if (!imgHands)
        return;
    // Re-placed before sizing, so contentsRect matches the twips placement at the current scale.
    PlaceTwips(imgHands, 120, 120, 5895, 5655);
    imgHands->setPixmap(HandsPicture(imgHands->contentsRect().size(), window->devicePixelRatioF()));
}

// Builds the controls and picture only; the countdown texts are set by FillInfoPanel.
void CreateInfoPanel(QWidget* window)
{
    EnsureInfoPanelControls(window);
    ShowHandsPicture(window);
}

void FillInfoPanel(QWidget* window, AppContext& app)
{
    // A null window is ignored.
    if (!window)
        return;
    EnsureInfoPanelControls(window);
    ShowCountdown(window, app.clock.Today());
    ShowHandsPicture(window);
}

} // namespace qrv
