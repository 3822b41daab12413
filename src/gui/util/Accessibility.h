#pragma once

// What a screen reader hears: names after the labels, the program's accessible kinds, descriptions.

class QLabel;
class QString;
class QWidget;

namespace qrv {

// Names every control of `window` that takes the focus for screen readers, as a sighted user
// reads it: by the label that has it as its buddy, else by the nearest label to its left or
// above it in the same container (which then becomes its buddy), else by its tab's caption or
// its frame's title. Access-key marks are left out. A name the program set itself is kept;
// names given here follow the labels when the routine runs again.
void NameControlsAfterLabels(QWidget* window);
// Runs NameControlsAfterLabels for every window of the application each time one is shown, and
// has drop-down lists speak their label as their name and the chosen entry as their value.
void NameControlsOfEveryWindow();
// A label that shows a value rather than naming the box beside it.
void MarkAsNoCaption(QLabel* label);
// A widget that only decorates (a headline's shadow copy): a screen reader passes over it, so
// nothing is spoken twice.
void MarkAsDecoration(QWidget* widget);
// A label that a view lies over while the view is shown: a screen reader hears it only while
// the view is hidden. Marked before the label has a text.
void MarkAsCoveredBy(QLabel* label, QWidget* cover);
// The name and description a screen reader speaks for a control that shows its value only as a
// picture (a bar, a chart, a status picture).
void DescribePicture(QWidget* control, const QString& name, const QString& description);

} // namespace qrv
