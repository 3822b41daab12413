/*
 * Shows a four-screen introductory tour with the shared info panel beside it, and records in the
 * settings whether the tour should appear at the next start. The constructor builds all four
 * screens once and stacks them at the same place; ShowScreen makes only the current one visible.
 * Next, Enter and Esc all go through OnNext. OnNext advances until the fourth screen, then saves
 * the check box's answer and accepts. Only the Exit button sets the exit flag that
 * ShowOverviewWindow reports.
 */
#include "frmOverview.h"

#include "state/AppContext.h"
#include "app/AppSettings.h"
#include "InfoPanel.h"
#include "util/Twips.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace qrv {

namespace {

const QColor kHeadlineColour(0, 0, 128);
const QColor kShadowColour(224, 224, 224);
constexpr int kScreenWidth = 3135;
// The shadow sits this many twips to the right and below its headline.
constexpr int kShadowOffset = 30;

// Bold and upright by default; AddNote passes false for a plain note font.
QFont DesignFont(const QString& family, qreal points, bool italic = false, bool bold = true)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel* MakeText(QWidget* screen, const QString& text, const QFont& font, const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, screen);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A dark blue headline over its light grey shadow, 30 twips right and below.
void AddHeadline(QWidget* screen, const QString& text, const QFont& font, int left, int top, int width,
                 Qt::Alignment alignment = Qt::AlignHCenter)
{
    // One line of the font in pixels plus 4, turned into twips for PlaceTwips.
    const int height = Tw(QFontMetrics(font).height() + 4);
    // Marked before it has a text: a screen reader that is listening learns of a label as soon
    // as its text is set.
    QLabel* shadow = MakeText(screen, QString(), font, kShadowColour, alignment | Qt::AlignTop);
    MarkAsDecoration(shadow);
    shadow->setText(text);
    PlaceTwips(shadow, left + kShadowOffset, top + kShadowOffset, width, height);
    // Created after the shadow, so as the later sibling it is drawn over it.
    PlaceTwips(MakeText(screen, text, font, kHeadlineColour, alignment | Qt::AlignTop), left, top, width, height);
}

void AddNote(QWidget* screen, const QString& text, int top, int height)
{
    QLabel* note = MakeText(screen, text, DesignFont(QStringLiteral("Liberation Sans"), 9, false, false), Qt::black,
                            Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);
    // Full screen width with word wrap; the caller's height sets how many lines fit.
    PlaceTwips(note, 0, top, kScreenWidth, height);
}

void FillScreen(QWidget* screen, int number)
{
    const QString sans = QStringLiteral("Liberation Sans");
    // Screens 1 to 3 hold headlines only. Any other number builds the last screen, the one with
    // notes.
    switch (number) {
    case 1: {
        const QFont font = DesignFont(sans, 21.75);
        AddHeadline(screen, QStringLiteral("What risks"), font, 0, 600, kScreenWidth);
        AddHeadline(screen, QStringLiteral("do you face"), font, 0, 1320, kScreenWidth);
        AddHeadline(screen, QStringLiteral("in the"), font, 0, 2040, kScreenWidth);
        AddHeadline(screen, QStringLiteral("Year 2000?"), font, 0, 2760, kScreenWidth);
        break;
    }
    case 2: {
        const QFont font = DesignFont(sans, 20.25);
        AddHeadline(screen, QStringLiteral("Identify,"), font, 0, 600, kScreenWidth);
        AddHeadline(screen, QStringLiteral("Manage"), font, 0, 1320, kScreenWidth);
        AddHeadline(screen, QStringLiteral("and Control"), font, 0, 2040, kScreenWidth);
        AddHeadline(screen, QStringLiteral("each of them"), font, 0, 2760, kScreenWidth);
        // A smaller, right-aligned line near the bottom, set apart from the four centred lines
        // above.
        AddHeadline(screen, QStringLiteral("with..."), DesignFont(sans, 15.75), 1560, 3720, 1455, Qt::AlignRight);
        break;
    }
    case 3: {
        const QFont font = DesignFont(QStringLiteral("Liberation Sans Narrow"), 24);
        AddHeadline(screen, QStringLiteral("THE"), font, 0, 1200, kScreenWidth);
        AddHeadline(screen, QStringLiteral("QUORVANE"), font, 0, 1920, kScreenWidth);
        break;
    }
    default: {
        const QFont heading = DesignFont(sans, 15.75, true);
        AddHeadline(screen, QStringLiteral("Identify..."), heading, 0, 0, 1935, Qt::AlignLeft);
        AddHeadline(screen, QStringLiteral("Manage..."), heading, 0, 1080, 1935, Qt::AlignLeft);
        AddHeadline(screen, QStringLiteral("Control..."), heading, 0, 2400, 1935, Qt::AlignLeft);
        AddNote(screen,
                QStringLiteral("A 'Risk Profile' is displayed in the risk hierarchy box.  Use the 'Risk' menu or "
                               "right-click to add new subrisks."),
                360, 720);
        AddNote(screen,
                QStringLiteral("Click on a risk to select it - information about it is displayed elsewhere on the "
                               "screen.  Use the 'Edit Risk Properties' function to record risk management."),
                1440, 960);
        AddNote(screen,
                QStringLiteral("Start by opening a risk profile that looks familiar - later on create your own."), 2760,
                720);
        AddNote(screen,
                QStringLiteral("Set due dates and tolerable risk levels, assign responsibilities and record "
                               "risk-reduction as you eliminate risks."),
                3480, 1095);
        break;
    }
    }
}

void SaveShowOverview(AppContext& app, bool show)
{
    app.settings.ShowOverview = show;
    // The save result is not checked, and the value stays in the settings for this run either way.
    SaveSettingsFile(app.settings, SettingsFilePath());
}

} // namespace

// Without a close box the window is left through its buttons (or Esc, which means Next).
frmOverview::frmOverview(AppContext& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("frmOverview"));
    setFixedSize(Px(9615), Px(5880));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    setPalette(background);

    // White behind the screens, so the headlines' light grey shadows show.
    auto* frame = new QLabel(this);
    frame->setObjectName(QStringLiteral("Label1"));
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    frame->setPalette(white);
    PlaceTwips(frame, 6120, 120, 3375, 5655);

    // The screens overlap exactly and ShowScreen decides which one shows. Slot i holds screen i +
    // 1.
    for (int i = 0; i < 4; ++i) {
        auto* screen = new QWidget(this);
        screen->setObjectName(QStringLiteral("fraScreen(%1)").arg(i + 1));
        PlaceTwips(screen, 6240, 240, kScreenWidth, 4575);
        FillScreen(screen, i + 1);
        fraScreen_[size_t(i)] = screen;
    }

    chkDontShowMeThisAgain_ = new QCheckBox(QStringLiteral("&Don't show me this again"), this);
    chkDontShowMeThisAgain_->setObjectName(QStringLiteral("chkDontShowMeThisAgain"));
    // Wider than designed (2535), which cut the end of the caption off in our fonts.
    PlaceTwips(chkDontShowMeThisAgain_, 6720, 5400, 2745, 255);

    cmdNext_ = new QPushButton(QStringLiteral("&Next..."), this);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    // As the default button, Enter advances like Next.
    cmdNext_->setDefault(true);
    PlaceTwips(cmdNext_, 7920, 4920, 1335, 375);
    connect(cmdNext_, &QPushButton::clicked, this, &frmOverview::OnNext);

    cmdExit_ = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    PlaceTwips(cmdExit_, 6360, 4920, 1335, 375);
    // Closes with done rather than reject, because reject is overridden to mean Next.
    connect(cmdExit_, &QPushButton::clicked, this, [this] {
        exitChosen_ = true;
        done(QDialog::Rejected);
    });
}

void frmOverview::Initialise(bool showExitButton)
{
    showExitButton_ = showExitButton;
    // Cleared on each showing, so a window reused after Exit does not still report it.
    exitChosen_ = false;
    setWindowTitle(QStringLiteral("Quorvane"));
    FillInfoPanel(this, app_);
    // Shown again at the next start unless the user asks otherwise on the last screen.
    SaveShowOverview(app_, true);
    // screen_ is one-based: 1 is the first screen and 4 the last.
    ShowScreen(1);
}

void frmOverview::ShowScreen(int screen)
{
    screen_ = screen;
    for (int i = 0; i < 4; ++i)
        fraScreen_[size_t(i)]->setVisible(i + 1 == screen);
    // At start-up the user may end the program from any screen; from the Help menu there is
    // nothing to end.
    cmdExit_->setVisible(showExitButton_);
    // The check box belongs only to the last screen, where OnNext reads it.
    chkDontShowMeThisAgain_->setVisible(screen == 4);
    // Focus returns to Next on every screen, so Enter keeps advancing.
    cmdNext_->setFocus();
}

void frmOverview::reject()
{
    // Esc does not close the window early; it steps forward like Next.
    OnNext();
}

void frmOverview::OnNext()
{
    if (screen_ < 4) {
        ShowScreen(screen_ + 1);
        return;
    }
    // Ticked means the tour is not shown at the next start. Unticked keeps the true that
    // Initialise saved.
    SaveShowOverview(app_, !IsChecked(chkDontShowMeThisAgain_));
    accept();
}

bool ShowOverviewWindow(AppContext& app, bool showExitButton)
{
    // Parented to whichever window is active when the tour opens.
    frmOverview window(app, QApplication::activeWindow());
    PositionForm(&window, 5);
    window.Initialise(showExitButton);
    window.exec();
    // True unless Exit was pressed. Finishing the tour, including by Esc on the last screen,
    // counts as going on.
    return !window.ExitChosen();
}

} // namespace qrv
