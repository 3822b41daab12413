#pragma once

#include <QSpinBox>

namespace qrv {

// A pair of up and down arrows next to a text box: a spin box whose own text is hidden. Only the
// user's steps are reported, never values the program sets.
class UpDownSpinner : public QSpinBox {
    Q_OBJECT
public:
    explicit UpDownSpinner(QWidget* parent = nullptr);
    void stepBy(int steps) override;
    // For a spinner without a text box beside it: it takes the focus, Up and Down step it and
    // typed digits set its value, so the keyboard alone can change it.
    void TakeKeyboard();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

signals:
    // The user stepped or typed; `value` is the value after the change.
    void Stepped(int value);

private:
    bool keyboard_ = false;
    QString typed_; // the digits typed since the focus came or another key was pressed
};

} // namespace qrv
