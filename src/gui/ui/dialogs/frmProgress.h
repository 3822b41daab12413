#pragma once

#include <QDialog>

class QLabel;
class QWidget;

namespace qrv {

// The Please Wait window: two captions with a progress bar under each, shown without blocking
// while a profile is loaded, imported or a branch is pasted. The left half is kept for the
// information panel shared by the program's information windows.
class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    // Both captions, and both bars at 0%.
    void Initialise(const QString& message1, const QString& message2);
    // The caption above bar `index` (0 or 1).
    void SetProgressMessage(const QString& text, int index);
    // Bar `index` filled to position / total (at most full; empty when the total is below 1)
    // with the whole percent, rounded down, as caption. False when the bar already looked like
    // that, so callers can skip a repaint.
    bool SetBar(int index, qint64 position, qint64 total);

protected:
    // Only the program closes this window.
    void reject() override {}

private:
    QLabel* lblLoadingInfo_[2] = {};
    QLabel* lblProgressBar_[2] = {};
    QWidget* shapeProgressBar_[2] = {};
    QLabel* lblProgressPercentage_[2] = {};
};

} // namespace qrv
