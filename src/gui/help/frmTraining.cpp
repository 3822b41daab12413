/*
 * Builds the training window, a help box above one exit button, laid out in twips on every resize.
 * SetText writes through SetHelpBoxText, which turns every line break into a newline and writes
 * only when the shown text differs. Both the button and any closing of the window call
 * ExitRequested when one is set, so the owner hears of the exit either way.
 */
#include "frmTraining.h"

#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"

#include "util/Twips.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace qrv {

namespace {

// Used only to size the button at construction; resizeEvent reads the button's actual height from
// then on.
constexpr int kButtonHeight = 735;  // twips
constexpr int kMinimumInner = 1000; // the layout never goes below this inner size

} // namespace

void SetHelpBoxText(QWidget* box, const QString& text)
{
    // A box of any other kind than the two text-edit classes is left as it is; comparing first
    // means an unchanged text is not set again.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF goes first: "a\r\nb" becomes "a\nb", while the other order would give "a\n\nb".
    shown.replace(u'\r', u'\n');
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        if (plain->toPlainText() != shown)
            plain->setPlainText(shown);
    } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
        if (rich->toPlainText() != shown)
            rich->setPlainText(shown);
    }
}

frmTraining::frmTraining(QWidget* parent) : QWidget(parent)
{
    // A window of its own beside the main window, without a task-bar entry or window buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("frmTraining"));
    setWindowTitle(QStringLiteral("Help and Training"));
    resize(Px(4680), Px(3555));

    txtInfo_ = new QPlainTextEdit(this);
    txtInfo_->setObjectName(QStringLiteral("txtInfo"));
    MakeHelpBox(txtInfo_);
    QFont infoFont(QStringLiteral("Arial"));
    infoFont.setPointSizeF(9.75);
    txtInfo_->setFont(infoFont);

    cmdExitTrainingMode_ = new QPushButton(QStringLiteral("E&xit Training Mode"), this);
    cmdExitTrainingMode_->setObjectName(QStringLiteral("cmdExitTrainingMode"));
    QFont buttonFont(QStringLiteral("Liberation Sans"));
    buttonFont.setPointSize(12);
    cmdExitTrainingMode_->setFont(buttonFont);
    cmdExitTrainingMode_->resize(cmdExitTrainingMode_->width(), Px(kButtonHeight));
    connect(cmdExitTrainingMode_, &QPushButton::clicked, this, [this] {
        if (ExitRequested)
            ExitRequested();
    });
}

void frmTraining::SetText(const QString& body)
{
    SetHelpBoxText(txtInfo_, body);
}

QString frmTraining::Text() const
{
    return txtInfo_->toPlainText();
}

int frmTraining::NarrowestWidth() const
{
    // The 240 twips are the two 120-twip margins that resizeEvent puts beside the button.
    return cmdExitTrainingMode_->sizeHint().width() + Px(240);
}

bool frmTraining::focusNextPrevChild(bool next)
{
    return MoveFocusWithinWindow(this, next);
}

void frmTraining::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    // Twips below 1000 are raised to 1000, so a window dragged smaller is laid out as if it were
    // that size.
    const int width = std::max(kMinimumInner, Tw(this->width()));
    const int height = std::max(kMinimumInner, Tw(this->height()));
    const int buttonHeight = Tw(cmdExitTrainingMode_->height());
    // At the smallest size the box has no room left: it shrinks to nothing rather than below.
    PlaceTwips(txtInfo_, 120, 120, width - 240, std::max(0, height - buttonHeight - 360));
    // The button ends 120 twips above the bottom, and the box ends 120 above the button: at height
    // 3555 and button 735 the box runs from 120 to 2580 and the button from 2700 to 3435.
    PlaceTwips(cmdExitTrainingMode_, 120, height - buttonHeight - 120, width - 240, buttonHeight);
}

void frmTraining::closeEvent(QCloseEvent* event)
{
    // A close the program itself starts also asks to leave training mode.
    QWidget::closeEvent(event);
    if (ExitRequested)
        ExitRequested();
}

} // namespace qrv
