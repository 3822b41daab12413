#include "frmProgress.h"

#include "InfoPanel.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>

namespace qrv {

namespace {

constexpr int kBarLeft = 6240;
constexpr int kBarWidth = 3135;
constexpr int kBarHeight = 375;
constexpr int kBarTop[2] = {2280, 3120};
constexpr int kCaptionTop[2] = {2040, 2880};
// The first caption's design width (1935) cuts "Loading Risk Data..."; both take the bar's width.
constexpr int kCaptionWidth = kBarWidth;
constexpr int kPercentageLeft = 7320;

} // namespace

// A tool window stays out of the task bar; without a close box only the program closes it.
frmProgress::frmProgress(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Please Wait"));
    setFixedSize(Px(9615), Px(5880));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    setPalette(background);

    // Left half: the picture; its countdown is filled when the window is shown.
    CreateInfoPanel(this);

    QLabel* frame = MakeLabel(this, QStringLiteral("Label1"), QString());
    frame->setFrameShape(QFrame::Box);
    PlaceTwips(frame, 6120, 120, 3375, 5655);

    QFont percentageFont(QStringLiteral("Liberation Sans"));
    percentageFont.setPointSizeF(9.75);
    percentageFont.setBold(true);
    const QColor barColour = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    for (int i = 0; i < 2; ++i) {
        lblLoadingInfo_[i] = MakeLabel(this, ControlArrayName("lblLoadingInfo", i), QStringLiteral("Please wait..."));
        PlaceTwips(lblLoadingInfo_[i], kBarLeft, kCaptionTop[i], kCaptionWidth, 255);

        // A darker track under the bar keeps the white percentage readable where it is empty.
        auto* track = new QWidget(this);
        track->setAutoFillBackground(true);
        QPalette trackColour = track->palette();
        trackColour.setColor(QPalette::Window, QColor(128, 128, 128));
        track->setPalette(trackColour);
        PlaceTwips(track, kBarLeft, kBarTop[i], kBarWidth, kBarHeight);

        shapeProgressBar_[i] = new QWidget(this);
        shapeProgressBar_[i]->setObjectName(ControlArrayName("shapeProgressBar", i));
        shapeProgressBar_[i]->setAutoFillBackground(true);
        QPalette fill = shapeProgressBar_[i]->palette();
        fill.setColor(QPalette::Window, barColour);
        shapeProgressBar_[i]->setPalette(fill);
        PlaceTwips(shapeProgressBar_[i], kBarLeft, kBarTop[i], kBarWidth, kBarHeight);

        lblProgressBar_[i] = MakeLabel(this, ControlArrayName("lblProgressBar", i), QString());
        lblProgressBar_[i]->setFrameShape(QFrame::Box);
        PlaceTwips(lblProgressBar_[i], kBarLeft, kBarTop[i], kBarWidth, kBarHeight);

        lblProgressPercentage_[i] = MakeLabel(this, ControlArrayName("lblProgressPercentage", i), QStringLiteral("100%"));
        lblProgressPercentage_[i]->setAlignment(Qt::AlignCenter);
        lblProgressPercentage_[i]->setFont(percentageFont);
        QPalette white = lblProgressPercentage_[i]->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        lblProgressPercentage_[i]->setPalette(white);
        // Centred on the bar rather than at the design top, so the bold caption keeps its descenders.
        PlaceTwips(lblProgressPercentage_[i], kPercentageLeft, kBarTop[i] + 30, 975, 315);
    }
}

void frmProgress::Initialise(const QString& message1, const QString& message2)
{
    SetProgressMessage(message1, 0);
    SetProgressMessage(message2, 1);
    SetBar(0, 0, 0);
    SetBar(1, 0, 0);
}

void frmProgress::SetProgressMessage(const QString& text, int index)
{
    if (index < 0 || index > 1)
        return;
    lblLoadingInfo_[index]->setText(text);
    QApplication::processEvents();
}

bool frmProgress::SetBar(int index, qint64 position, qint64 total)
{
    if (index < 0 || index > 1)
        return false;
    const qint64 done = total < 1 ? 0 : std::clamp<qint64>(position, 0, total);
    const qint64 whole = std::max<qint64>(total, 1);
    const QString caption = QString::number(done * 100 / whole) + u'%';
    const int width = Px(int(done * kBarWidth / whole));
    QWidget* bar = shapeProgressBar_[index];
    if (caption == lblProgressPercentage_[index]->text() && width == bar->width())
        return false;
    lblProgressPercentage_[index]->setText(caption);
    bar->resize(width, bar->height());
    return true;
}

} // namespace qrv
