#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qrv {

// The "Help and Training" window beside the main window in training mode: the topic's title
// as its caption and its body in a pale blue box above the button that leaves training mode.
class frmTraining : public QWidget {
    Q_OBJECT
public:
    explicit frmTraining(QWidget* parent = nullptr);

    // Shows a help text (lines broken by CR LF).
    void SetText(const QString& body);
    QString Text() const;
    // The narrowest inner width at which the button's caption still shows whole.
    int NarrowestWidth() const;

    // The button and any closing of the window (also by the program) ask to leave training mode.
    std::function<void()> ExitRequested;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* txtInfo_ = nullptr;
    QPushButton* cmdExitTrainingMode_ = nullptr;
};

// Writes a help text into a help box (a multi-line text box), converting its line breaks.
void SetHelpBoxText(QWidget* box, const QString& text);

} // namespace qrv
