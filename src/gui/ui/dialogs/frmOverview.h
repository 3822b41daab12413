#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;
class QWidget;

namespace qrv {

class AppContext;

// The four overview screens, one at a time, each left with "Next...". Reaching the end sets
// whether they appear again at the next start.
class frmOverview : public QDialog {
    Q_OBJECT
public:
    explicit frmOverview(AppContext& app, QWidget* parent = nullptr);

    // With the Exit button (at start-up) the user can end the program from any screen.
    void Initialise(bool showExitButton);
    void ShowScreen(int screen);
    int Screen() const { return screen_; }
    // True when the user left with Exit.
    bool ExitChosen() const { return exitChosen_; }

protected:
    // Esc acts as "Next...".
    void reject() override;

private:
    void OnNext();

    AppContext& app_;
    std::array<QWidget*, 4> fraScreen_{};
    QCheckBox* chkDontShowMeThisAgain_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    int screen_ = 1;
    bool showExitButton_ = false;
    bool exitChosen_ = false;
};

// The overview screens, modal; returns when the user has gone through them. With the Exit
// button (at start-up) false means the user chose to end the program.
bool ShowOverviewWindow(AppContext& app, bool showExitButton);

} // namespace qrv
