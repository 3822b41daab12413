#include "frmExit.h"

#include "state/AppContext.h"
#include "InfoPanel.h"
#include "util/Twips.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace qrv {

namespace {

QLabel* MakePanel(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette background = panel->palette();
    background.setColor(QPalette::Window, colour);
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    panel->setPalette(background);
    return panel;
}

} // namespace

// A tool window stays out of the task bar; without a close box the user answers with a button.
frmExit::frmExit(AppContext& app, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("frmExit"));
    setFixedSize(Px(9615), Px(5850));
    setAutoFillBackground(true);
    const QColor grey(224, 224, 224);
    QPalette background = palette();
    background.setColor(QPalette::Window, grey);
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    setPalette(background);

    PlaceTwips(MakePanel(this, QStringLiteral("Label6"), Qt::white), 6120, 120, 3375, 1335);
    PlaceTwips(MakePanel(this, QStringLiteral("Label2"), grey), 6120, 1560, 3375, 4215);

    auto* lblInfo = new QLabel(QStringLiteral("Are you sure that you want to exit?"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    PlaceTwips(lblInfo, 6480, 3000, 2655, 855);

    auto* cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    PlaceTwips(cmdYes, 6360, 3840, 1365, 375);
    connect(cmdYes, &QPushButton::clicked, this, [this] {
        exitConfirmed_ = true;
        accept();
    });

    auto* cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    cmdNo->setDefault(true);
    PlaceTwips(cmdNo, 7920, 3840, 1365, 375);
    connect(cmdNo, &QPushButton::clicked, this, &QDialog::reject);
    // Enter answers No: the focus starts on No, so Yes never becomes the default by focus.
    cmdNo->setFocus();
}

void frmExit::Initialise()
{
    exitConfirmed_ = false;
    setWindowTitle(QStringLiteral("Exit ") + QStringLiteral("Quorvane"));
    FillInfoPanel(this, app_);
}

bool ConfirmExit(AppContext& app)
{
    frmExit window(app, QApplication::activeWindow());
    PositionForm(&window, 5);
    window.Initialise();
    window.exec();
    return window.ExitConfirmed();
}

} // namespace qrv
