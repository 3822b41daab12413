#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qrv {

class AppContext;

// What the window needs of the profile commands, handed in by whoever opens it.
struct OpenWindowCommands {
    // The file dialog for a profile; empty when cancelled.
    std::function<QString()> BrowseForFile;
    std::function<void(const QString&)> AddRecentFile;
    std::function<void()> SaveRecentFiles;
};

// The Select Risk Profile window: create a new profile or pick one of the recent files (or
// browse for another). It only chooses; the caller opens the choice after the window closed.
class frmOpen : public QDialog {
    Q_OBJECT
public:
    frmOpen(AppContext& app, OpenWindowCommands commands, QWidget* parent = nullptr);

    // The close button reads "E&xit" at start-up, else "&Close"; the recent files are listed
    // with the first one selected.
    void Initialise(bool startup);
    // Closes the window with the choice, or keeps it open when no file is selected.
    void ConfirmOpenChoice();
    // Puts a file chosen in the file dialog at the top of the recent files; it is opened only
    // after OK.
    void BrowseForProfile();

    bool ExitChosen() const { return exitChosen_; }
    // Empty for a new profile.
    QString ChosenPath() const { return chosenPath_; }

protected:
    // Esc and the close button: "E&xit" ends the program, "&Close" only closes the window.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRecentFiles();
    void ShowSelected();

    AppContext& app_;
    OpenWindowCommands commands_;
    QRadioButton* optOpen_[2] = {};
    QListWidget* lstRecent_ = nullptr;
    QLabel* lblSelected_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    bool exitChosen_ = false;
    QString chosenPath_;
};

} // namespace qrv
