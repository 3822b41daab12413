#include "frmAbout.h"

#include "state/AppContext.h"
#include "InfoPanel.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace qrv {

namespace {

const QString kApplicationName = QStringLiteral("Quorvane");
const QString kVersion = QStringLiteral("2.0");
constexpr int kBuild = 76;

QLabel* MakeTopLabel(QWidget* parent, const QString& name, const QString& caption)
{
    QLabel* label = MakeLabel(parent, name, caption);
    // Text at the top of its box, so the name and the version below it do not collide.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

frmAbout::frmAbout(AppContext& app, QWidget* parent)
    : QDialog(parent, FixedDialogFlags), app_(app)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(Px(9615), Px(5880));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    setPalette(background);

    QLabel* frame = MakeTopLabel(this, QStringLiteral("Label1"), QString());
    frame->setFrameShape(QFrame::Box);
    PlaceTwips(frame, 6120, 1560, 3375, 4215);

    QFont nameFont = font();
    nameFont.setBold(true);
    QLabel* name = MakeTopLabel(this, QStringLiteral("lblApplicationName"), QString());
    name->setFont(nameFont);
    PlaceTwips(name, 6240, 1680, 2325, 360);
    // Wider than designed (1725), which cut "Build 76" off in our fonts.
    PlaceTwips(MakeTopLabel(this, QStringLiteral("lblVersion"), QString()), 6240, 1920, 2325, 360);

    auto* cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 8040, 5280, 1260, 345);
    // Esc (reject) and the close box hide the dialog as OK does; nothing deletes it.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    Initialise();
}

void frmAbout::Initialise()
{
    setWindowTitle(QStringLiteral("About ") + kApplicationName);
    findChild<QLabel*>(QStringLiteral("lblApplicationName"))->setText(kApplicationName);
    findChild<QLabel*>(QStringLiteral("lblVersion"))
        ->setText(QStringLiteral("Version ") + kVersion + QStringLiteral(", Build ") + QString::number(kBuild));
    FillInfoPanel(this, app_);
}

void ShowAboutWindow(AppContext& app)
{
    frmAbout* about = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<frmAbout*>(widget)) {
            about = found;
            break;
        }
    }
    // Without the one made at start-up (a main window on its own, in tests) a passing one serves.
    std::unique_ptr<frmAbout> passing;
    if (!about) {
        passing = std::make_unique<frmAbout>(app, QApplication::activeWindow());
        about = passing.get();
    }
    PositionForm(about, 5);
    about->Initialise();
    about->exec();
}

} // namespace qrv
