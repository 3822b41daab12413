#include "DesktopPrompts.h"

#include "InputStringForm.h"
#include "PrintWindow.h"
#include "util/Files.h"
#include "util/LinkSafety.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace qrv {

namespace {

const QString kTitle = QStringLiteral("Quorvane");

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

// A word longer than this (a long risk name, a path) could not be wrapped and would be cut at
// the box's edge.
constexpr qsizetype kLongestUnbrokenWord = 30;

// Lets a long word wrap anywhere: a zero-width space between its characters, never inside a
// surrogate pair or before a combining mark.
QString BreakableWords(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - start <= kLongestUnbrokenWord) {
            shown += QStringView(text).mid(start, end - start);
        } else {
            for (qsizetype i = start; i < end; ++i) {
                const QChar c = text[i];
                if (i > start && !c.isLowSurrogate() && c.category() != QChar::Mark_NonSpacing &&
                    c.category() != QChar::Mark_SpacingCombining && c.category() != QChar::Mark_Enclosing)
                    shown += QChar(0x200B);
                shown += c;
            }
        }
        while (end < text.size() && text[end].isSpace())
            shown += text[end++];
        start = end;
    }
    return shown;
}

// A message text breaks its lines at a carriage return, and wraps long words.
QString Displayed(const QString& text)
{
    QString shown = text;
    shown.replace(u'\r', u'\n');
    return BreakableWords(shown);
}

// The box's picture of its kind, which a screen reader would otherwise pass over nameless.
void NameIcon(QMessageBox& box, const QString& kind)
{
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(kind);
}

} // namespace

QStringList FileDialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Files without an extension are files too.
        if (patterns == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        QString description = parts[i];
        const qsizetype bracket = description.indexOf(u'(');
        if (bracket >= 0)
            description = description.left(bracket).trimmed();
        filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

QString DefaultSuffixOfFilter(const QString& qtFilter)
{
    const qsizetype open = qtFilter.lastIndexOf(u'(');
    const qsizetype close = qtFilter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {};
    const QString first = qtFilter.mid(open + 1, close - open - 1).section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString suffix = first.mid(2);
    if (suffix.isEmpty() || suffix.contains(u'*') || suffix.contains(u'?') || suffix.contains(u'['))
        return {};
    return suffix;
}

void DesktopPrompts::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, kTitle, Displayed(text), QMessageBox::Ok, DialogParent());
    // Messages quote names, values and paths from profiles: never rendered as HTML.
    box.setTextFormat(Qt::PlainText);
    NameIcon(box, QStringLiteral("Information"));
    box.exec();
}

bool DesktopPrompts::AskYesNo(const QString& text, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, kTitle, Displayed(text), QMessageBox::Yes | QMessageBox::No,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    NameIcon(box, QStringLiteral("Question"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString DesktopPrompts::InputString(const QString& prompt, const QString& defaultValue)
{
    InputStringForm form(prompt, defaultValue, *this, DialogParent());
    return form.Run();
}

namespace {

// The size the user last gave a file dialog in this run; none before the first one closes.
QSize& RememberedFileDialogSize()
{
    static QSize size;
    return size;
}

// The dialog opens large enough for a name, a size, a type and a date side by side, or at the
// size the user last gave one; the columns take the width of what the folder holds.
void FitFileDialog(QFileDialog& dialog)
{
    const QFontMetrics metrics(dialog.font());
    QSize size = RememberedFileDialogSize();
    const bool remembered = size.isValid();
    if (!remembered)
        size = QSize(metrics.averageCharWidth() * 120, metrics.height() * 30);
    const QScreen* screen = dialog.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.isValid())
        size = size.boundedTo(available.size());
    dialog.resize(size);

    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    // Long names are cut before anything else: the name column holds at most this much.
    const int widestName = metrics.averageCharWidth() * 60;
    auto grown = std::make_shared<bool>(remembered);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [&dialog, view, widestName, grown, available] {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        const QAbstractItemView* rows = view; // the width its rows ask for is public here
        header->resizeSection(0, std::min(std::max(rows->sizeHintForColumn(0), header->sectionSizeHint(0)), widestName));
        // Once, when the dialog opens: wide enough for every column, within the screen.
        if (*grown)
            return;
        *grown = true;
        int needed = 0;
        for (int column = 0; column < header->count(); ++column)
            needed += header->sectionSize(column);
        const int missing = needed - view->viewport()->width();
        if (missing > 0) {
            int width = dialog.width() + missing;
            if (available.isValid())
                width = std::min(width, available.width());
            dialog.resize(width, dialog.height());
        }
    });
}

QString RunFileDialog(DesktopPrompts& prompts, bool save, const QString& title, const QString& initialPath, const QString& filter,
                      int filterIndex)
{
    QFileDialog dialog(DialogParent(), title, initialPath);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FitFileDialog(dialog);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const QStringList filters = FileDialogFilters(filter);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (save) {
        // A name typed without an extension gets the one of the chosen type, none for "All Files".
        dialog.setDefaultSuffix(DefaultSuffixOfFilter(dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
            dialog.setDefaultSuffix(DefaultSuffixOfFilter(chosen));
        });
    }
    // The program asks before a file is written over, not the dialog: a dialog passes over a link
    // that points nowhere (a save would create the file it names) and names the link rather than
    // the file written.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    for (;;) {
        const int result = dialog.exec();
        RememberedFileDialogSize() = dialog.size();
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = dialog.selectedFiles().first();
        if (!save || !PathIsTaken(chosen))
            return chosen;
        if (const QString refused = RefusedLinkMessage(chosen, LinkRule::StrangersLinks); !refused.isEmpty())
            prompts.ShowMessage(refused);
        else if (prompts.AskYesNo(OverwriteQuestion(chosen), false))
            return chosen;
        dialog.selectFile(chosen); // choose again
    }
}

} // namespace

QString DesktopPrompts::ShowOpenFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                                           int filterIndex)
{
    return RunFileDialog(*this, false, title, initialPath, filter, filterIndex);
}

QString DesktopPrompts::ShowSaveFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                                           int filterIndex)
{
    return RunFileDialog(*this, true, title, initialPath, filter, filterIndex);
}

bool DesktopPrompts::OpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString DesktopPrompts::PrintWindow(QWidget& window)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        return PrintWidget(window, printer);
    }
    const QString path = ShowSaveFileDialog(QStringLiteral("No printer is set up: print to a PDF file"), QString(),
                                            QStringLiteral("PDF Files (*.pdf)|*.pdf"), 1);
    if (path.isEmpty())
        return {};
    return PrintWidgetToPdf(window, path);
}

bool DesktopPrompts::StartProgram(const QString& program, const QString& argument)
{
    return QProcess::startDetached(program, {argument});
}

} // namespace qrv
