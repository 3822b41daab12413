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

protected:
    void wheelEvent(QWheelEvent* event) override;

signals:
    // The user stepped; `value` is the value after the step.
    void Stepped(int value);
};

} // namespace qrv
