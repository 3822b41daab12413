/*
 * Builds the Select Risk Profile window and turns the user's choice into two results that the
 * caller reads after exec: the path to open (empty for a new profile) and whether Exit was chosen.
 * Initialise fills the info panel and the recent list from the shared settings. After that, signal
 * handlers keep the list, the Selected label and the two options in step. ConfirmOpenChoice is the
 * one way to accept, reached from OK, a double click on a list row or a double click on the first
 * option. The reject override records Exit from the close button's caption.
 */
#include "frmOpen.h"

#include "state/AppContext.h"
#include "InfoPanel.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"
#include "util/UserPrompts.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qrv {

// A dialog of the main window stays out of the task bar; without a close box only its buttons close it.
frmOpen::frmOpen(AppContext& app, OpenWindowCommands commands, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app), commands_(std::move(commands))
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Select Risk Profile"));
    setFixedSize(Px(9615), Px(5880));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    background.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    setPalette(background);

    QLabel* frame = MakeLabel(this, QStringLiteral("Label2"), QString());
    frame->setFrameShape(QFrame::Box);
    PlaceTwips(frame, 6120, 120, 3375, 5655);

    const QString options[2] = {QStringLiteral("Create a new risk profile"),
                                QStringLiteral("Open an existing risk profile")};
    for (int i = 0; i < 2; ++i) {
        optOpen_[i] = new QRadioButton(options[i], this);
        optOpen_[i]->setObjectName(ControlArrayName("optOpen", i));
        PlaceTwips(optOpen_[i], 6240, 360 + 360 * i, 2895, 255);
    }
    // Opening an existing profile is the preselected choice. The filter installed on the first
    // option lets a double click on it confirm at once (see eventFilter).
    optOpen_[1]->setChecked(true);
    optOpen_[0]->installEventFilter(this);

    lstRecent_ = new QListWidget(this);
    lstRecent_->setObjectName(QStringLiteral("lstRecent"));
    PlaceTwips(lstRecent_, 6240, 1080, 3135, 2205);
    connect(lstRecent_, &QListWidget::currentRowChanged, this, &frmOpen::ShowSelected);
    // Picking a file means opening one.
    connect(lstRecent_, &QListWidget::itemClicked, this, [this] { optOpen_[1]->setChecked(true); });
    connect(lstRecent_, &QListWidget::itemDoubleClicked, this, [this] {
        optOpen_[1]->setChecked(true);
        ConfirmOpenChoice();
    });

    auto* cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    // Not auto-default, so Enter still goes to OK while Browse has the focus.
    cmdBrowse->setAutoDefault(false);
    PlaceTwips(cmdBrowse, 8160, 3280, 1215, 375);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmOpen::BrowseForProfile);

    QLabel* label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Selected:"));
    PlaceTwips(label1, 6240, 3480, 1455, 255);

    lblSelected_ = MakeLabel(this, QStringLiteral("lblSelected"), QString());
    lblSelected_->setWordWrap(true);
    lblSelected_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblSelected_, 6360, 3720, 2895, 1215);

    auto* cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 6360, 5160, 1335, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmOpen::ConfirmOpenChoice);

    cmdClose_ = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    // Like Browse, it never takes over Enter from OK when focused.
    cmdClose_->setAutoDefault(false);
    PlaceTwips(cmdClose_, 7920, 5160, 1335, 375);
    // Goes through the reject override, which records whether the caption said Exit.
    connect(cmdClose_, &QPushButton::clicked, this, &frmOpen::reject);
}

void frmOpen::Initialise(bool startup)
{
    // Creates the picture and the countdown of the left half as well.
    FillInfoPanel(this, app_);
    // reject later reads this caption to decide ExitChosen, so it must be set before the window is
    // shown.
    cmdClose_->setText(startup ? QStringLiteral("E&xit") : QStringLiteral("&Close"));
    ShowRecentFiles();
    // The keyboard starts on the chosen option, the top of the choice, so Space changes nothing
    // and Tab reads on down through the list.
    for (QRadioButton* option : optOpen_) {
        if (option->isChecked())
            option->setFocus();
    }
}

void frmOpen::ShowRecentFiles()
{
    lstRecent_->clear();
    // Rows follow the recent-file order, so row r is recent file r + 1 in the one-based numbering
    // that GetFile and PromoteFile use.
    lstRecent_->addItems(app_.settings.RecentFilesList.DisplayTexts());
    if (lstRecent_->count() > 0)
        lstRecent_->setCurrentRow(0);
    // Called directly so the label matches the list even when no row was set, as with an empty
    // list.
    ShowSelected();
}

void frmOpen::ShowSelected()
{
    const int row = lstRecent_->currentRow();
    // No current row (-1) leaves the label empty; otherwise row 0 shows recent file 1.
    lblSelected_->setText(row < 0 ? QString() : app_.settings.RecentFilesList.GetFile(row + 1));
}

void frmOpen::ConfirmOpenChoice()
{
    QString path;
    // A new profile needs no file: the path stays empty and the window accepts straight away.
    if (!optOpen_[0]->isChecked()) {
        const QListWidgetItem* item = lstRecent_->currentItem();
        // A current row that is not selected counts as no choice, so the window stays open.
        if (!item || !item->isSelected())
            return;
        const int n = lstRecent_->currentRow() + 1;
        RecentFiles& recent = app_.settings.RecentFilesList;
        path = recent.GetFile(n);
        // An empty path means the recent list gave no file for that number; the user is told and
        // the window stays open.
        if (path.isEmpty()) {
            app_.prompts.ShowMessage(QStringLiteral("Error: Could not get recent file ") + QString::number(n));
            return;
        }
        // The recent list is updated for the chosen number and then saved through the caller's
        // command before the window closes.
        recent.PromoteFile(n);
        commands_.SaveRecentFiles();
    }
    chosenPath_ = path;
    accept();
}

void frmOpen::BrowseForProfile()
{
    const QString path = commands_.BrowseForFile();
    // A cancelled file dialog changes nothing.
    if (path.isEmpty())
        return;
    commands_.AddRecentFile(path);
    ShowRecentFiles();
    // The list is rebuilt from the settings, and the open option is chosen to match the new file.
    optOpen_[1]->setChecked(true);
    // On the file just chosen, which the list now shows first: Enter opens it.
    lstRecent_->setFocus();
}

void frmOpen::reject()
{
    // Esc, the close button and closing the window all arrive here. Only the start-up caption
    // E&xit marks the result as Exit.
    exitChosen_ = cmdClose_->text() == QStringLiteral("E&xit");
    QDialog::reject();
}

bool frmOpen::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the create option both chooses it and confirms, like a double click on a
    // list row. The event is consumed so it goes no further.
    if (watched == optOpen_[0] && event->type() == QEvent::MouseButtonDblClick) {
        optOpen_[0]->setChecked(true);
        ConfirmOpenChoice();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qrv
