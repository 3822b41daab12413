#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace qrv {

class AppContext;
class Risk;
class frmMain;
class frmProgress;

// The busy state of the main window and the Please Wait window with its two bars: the first
// counts the lines of a file read (or one finished step), the second the risks put into the tree.
// Loading, importing and pasting run through it.
class ProgressDisplay : public QObject {
    Q_OBJECT
public:
    ProgressDisplay(frmMain& window, AppContext& app);
    ~ProgressDisplay() override;

    // Totals and position of the bars.
    qint64 ProgressLineTotal = 0;
    qint64 ProgressRiskTotal = 0;
    qint64 ProgressRiskCount = 0;

    void ShowProgressWindow(bool show, const QString& caption1, const QString& caption2);
    // Moves the first bar (lines, every 200) or the second (risks, every 10); both also at their total.
    void UpdateProgress(qint64 position, bool firstBar);
    // Disables the main window with a wait cursor, or enables it again; `status` goes to the
    // status bar unless empty.
    void SetBusy(bool busy, const QString& status);
    bool IsBusy() const { return busy_; }
    // The tree shows a branch as soon as the model knows it; this only advances the second bar
    // over the risks below `risk`.
    void BuildSubriskNodes(const Risk& risk);

    // Reads a profile file into the window: opening (importTarget none; the caller has started
    // a fresh profile) or importing into `importTarget`. Ends with the target selected and opened
    // one level. On failure the message is shown and the tree is as before; false is returned.
    bool LoadProfileIntoWindow(const QString& path, Risk* importTarget);

    frmProgress* ProgressWindow() const { return progressWindow_.get(); }

private:
    frmMain& window_;
    AppContext& app_;
    std::unique_ptr<frmProgress> progressWindow_;
    bool busy_ = false;
    QPointer<QWidget> focusBeforeBusy_;
};

} // namespace qrv
