#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrv {

class frmMain;

// Edit > Find Risk: a bar under the risk tree that selects, opens and scrolls to the risks whose
// name (or texts) hold the typed text, in display order, going round the tree's end.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(frmMain& window, QWidget* parent);

    // Ctrl+F: shows the bar with its text selected, ready to be typed over.
    void Open();
    // Escape: hides the bar; the tree takes the keyboard.
    void Close();
    // F3 and Enter (forwards), Shift+F3 and Shift+Enter (backwards): the next match after the
    // selected risk. With nothing to find yet, the bar opens instead.
    void FindNext(bool forwards);

    // The bar lays its controls out in as many rows as the width needs.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One search from the selected risk; `includeSelected` while typing, so the selected risk
    // stays selected as long as it matches.
    void Search(bool forwards, bool includeSelected);
    int Arrange(int width, bool apply) const;

    frmMain& window_;
    QLabel* lblFind_ = nullptr;
    QLineEdit* txtFind_ = nullptr;
    QCheckBox* chkMatchCase_ = nullptr;
    QCheckBox* chkSearchTexts_ = nullptr;
    QPushButton* cmdFindNext_ = nullptr;
    QPushButton* cmdFindPrevious_ = nullptr;
    QToolButton* cmdCloseFind_ = nullptr;
};

} // namespace qrv
