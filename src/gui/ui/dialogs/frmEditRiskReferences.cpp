// The References page of the Edit Risk Properties dialog: files and web addresses of the risk,
// edited on the dialog's working copy until OK.
#include "frmEditRisk.h"

#include "profile/ProfileLoader.h"
#include "profile/ProfileReader.h"
#include "state/AppContext.h"
#include "util/ControlCharacters.h"
#include "util/TextRoutines.h"
#include "util/UserPrompts.h"
#include "util/WebBrowser.h"
#include "util/ControlBuilders.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qrv {

namespace {

const QString ReferenceFileFilter = QStringLiteral(
    "All Files (*.*)|*.*|Documents (*.doc,*.rtf,*.txt,*.wri,*.wps)|*.doc;*.rtf;*.txt;*.wri;*.wps|Graphics "
    "(*.jpg,*.gif,*.bmp,*.png)|*.jpg;*.gif;*.bmp;*.png|Spreadsheets "
    "(*.xls,*.xlb,*.xlw,*.wk*,*.wql,*.wks)|*.xls;*.xlb;*.xlw;*.wk*;*.wql;*.wks|Programs (*.exe)|*.exe|Databases "
    "(*.mdb,*.dbf,*.dbc)|*.mdb;*.dbf;*.dbc|HTML Pages(*.html,*.htm)|*.html;*.htm");

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A list entry that sorts ignoring capitals; names equal but for capitals (two files) keep a fixed
// order among themselves. It shows a direction control in the name as "\u202e", so an address
// cannot read as another ("https:\u202eevil" is not "https:live"), and keeps the name itself.
class ReferenceItem final : public QListWidgetItem {
public:
    explicit ReferenceItem(const QString& name) : QListWidgetItem(ShowBidiControls(name))
    {
        setData(Qt::UserRole, name);
    }
    QString Name() const { return data(Qt::UserRole).toString(); }
    bool operator<(const QListWidgetItem& other) const override
    {
        const QString mine = Name();
        const QString theirs = other.data(Qt::UserRole).toString();
        const int order = mine.compare(theirs, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : mine < theirs;
    }
};

QString EntryName(const QListWidget* list, int position)
{
    return list->item(position)->data(Qt::UserRole).toString();
}

// Adds the name to the sorted list and makes that very entry the current one: a search by text
// ignoring capitals could land on another file whose name differs only in capitals.
void AddAndSelect(QListWidget* list, const QString& name)
{
    auto* item = new ReferenceItem(name);
    list->addItem(item);
    list->setCurrentItem(item);
}

// A file the desktop's opener may run rather than show: anything with the execute bit, and the
// kinds below by name or by content (their subtypes too: shell, Python, Perl and Ruby scripts,
// AppImages all descend from application/x-executable).
bool WouldRun(const QFileInfo& file)
{
    // Only regular files: a directory's execute bit means "searchable", and the content of a
    // device or a pipe is not read.
    if (!file.isFile())
        return false;
    if (file.isExecutable())
        return true;
    static const QStringList kinds = {
        QStringLiteral("application/x-executable"),    QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),     QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),       QStringLiteral("text/x-python"),
        QStringLiteral("application/x-perl"),          QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),  QStringLiteral("application/x-java-jnlp-file"),
    };
    const QMimeDatabase types;
    for (const QMimeDatabase::MatchMode mode : {QMimeDatabase::MatchDefault, QMimeDatabase::MatchContent}) {
        const QMimeType type = types.mimeTypeForFile(file, mode);
        for (const QString& kind : kinds) {
            if (type.inherits(kind))
                return true;
        }
    }
    return false;
}

QString SystemError(int error)
{
    return QStringLiteral("Error ") + QString::number(error) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

int FindReference(const QList<Reference>& references, bool isURL, const QString& name)
{
    for (qsizetype i = 0; i < references.size(); ++i) {
        if (references[i].IsURL == isURL && references[i].Name == name)
            return int(i);
    }
    if (!isURL)
        return -1;
    for (qsizetype i = 0; i < references.size(); ++i) {
        if (references[i].IsURL && references[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void frmEditRisk::BuildReferencesPage(QGroupBox* page)
{
    struct Kind {
        bool isURL;
        const char* label;
        const char* caption;
        int labelTop;
        int labelHeight;
        const char* list;
        int listTop;
        int buttonTop;
        const char* suffix;
        const char* topic;
    };
    const Kind kinds[] = {
        {false, "Label4", "Files", 330, 255, "lstFiles", 600, 2280, "File", "FileReferences"},
        {true, "lblURL", "URLs", 2610, 255, "lstURLs", 2880, 4560, "URL", "URLReferences"},
    };
    for (const Kind& kind : kinds) {
        SetHelpTopic(AddLabel(page, QString::fromLatin1(kind.label), QString::fromLatin1(kind.caption),
                              QRect(240, kind.labelTop, 5295, kind.labelHeight)),
                     kind.topic);
        QListWidget* list = AddListBox(page, QString::fromLatin1(kind.list), QRect(240, kind.listTop, 5295, 1620));
        list->setSortingEnabled(true);
        SetHelpTopic(list, kind.topic);
        const QString suffix = QString::fromLatin1(kind.suffix);
        const bool isURL = kind.isURL;
        // Both lists have the same four buttons: a screen reader hears whose ("Add URL").
        const QString thing = isURL ? QStringLiteral("URL") : QStringLiteral("file");
        auto button = [&](const char* name, const char* caption, int left, const QString& description) {
            QPushButton* made = AddButton(page, QString::fromLatin1(name) + suffix, QString::fromLatin1(caption),
                                          QRect(left, kind.buttonTop, 1095, 375));
            made->setAccessibleName(QString::fromLatin1(caption).remove(QStringLiteral("...")) + u' ' + thing);
            made->setAccessibleDescription(description);
            SetHelpTopic(made, kind.topic);
            return made;
        };
        QPushButton* open = button("cmdOpen", "Open...", 840, QStringLiteral("Opens the selected ") + thing);
        QPushButton* edit = button("cmdEdit", "Edit...", 2040, QStringLiteral("Changes the selected ") + thing);
        QPushButton* add = button("cmdAdd", "Add...", 3240, QStringLiteral("Adds a ") + thing);
        QPushButton* remove = button("cmdRemove", "Remove", 4440, QStringLiteral("Removes the selected ") + thing);
        connect(list, &QListWidget::currentRowChanged, this, [this, isURL] { isURL ? FireURLClick() : FireFileClick(); });
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, isURL] { isURL ? FireURLClick() : FireFileClick(); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, list, isURL] { OpenReference(list->currentRow(), isURL); });
        connect(open, &QPushButton::clicked, this, [this, list, isURL] { OpenReference(list->currentRow(), isURL); });
        connect(edit, &QPushButton::clicked, this, [this, list, isURL] { EditReference(isURL, list->currentRow()); });
        connect(add, &QPushButton::clicked, this, [this, isURL] { AddReference(isURL); });
        connect(remove, &QPushButton::clicked, this,
                [this, list, isURL] { RemoveReference(list->currentRow(), isURL); });
        if (isURL) {
            lstURLs_ = list;
            cmdOpenURL_ = open;
            cmdEditURL_ = edit;
            cmdRemoveURL_ = remove;
        } else {
            lstFiles_ = list;
            cmdOpenFile_ = open;
            cmdEditFile_ = edit;
            cmdRemoveFile_ = remove;
        }
    }
}

QListWidget* frmEditRisk::ListOf(bool isURL) const
{
    return isURL ? lstURLs_ : lstFiles_;
}

void frmEditRisk::FillReferenceList(bool isURL, const QStringList& names)
{
    QListWidget* list = ListOf(isURL);
    // Sorted once when filled, not entry by entry.
    list->setSortingEnabled(false);
    for (const QString& name : names)
        list->addItem(new ReferenceItem(name));
    list->sortItems();
    list->setSortingEnabled(true);
}

void frmEditRisk::FireFileClick()
{
    const bool selected = lstFiles_->currentItem() && lstFiles_->currentItem()->isSelected();
    for (QPushButton* button : {cmdOpenFile_, cmdEditFile_, cmdRemoveFile_})
        button->setEnabled(selected);
}

void frmEditRisk::FireURLClick()
{
    const bool selected = lstURLs_->currentItem() && lstURLs_->currentItem()->isSelected();
    for (QPushButton* button : {cmdOpenURL_, cmdEditURL_, cmdRemoveURL_})
        button->setEnabled(selected);
}

void frmEditRisk::AddReference(bool isURL)
{
    const QString result =
        isURL ? OneLineText(app_.prompts.InputString(QStringLiteral("Enter the Reference URL"), QStringLiteral("http://www.")))
              : app_.prompts.ShowOpenFileDialog(QStringLiteral("Select the Reference File"), QString(),
                                                ReferenceFileFilter, 1);
    // A file name with a line break could not be written to the profile file as one line.
    if (result.isEmpty() || HasLineBreak(result))
        return;
    if (FindReference(newReferences_, isURL, result) >= 0) {
        app_.prompts.ShowMessage(QStringLiteral("A reference with this name already exists"));
        return;
    }
    newReferences_.append(MakeReference(isURL, result, app_.paths.StartupDirectory()));
    AddAndSelect(ListOf(isURL), result);
    isURL ? FireURLClick() : FireFileClick();
}

void frmEditRisk::EditReference(bool isURL, int position)
{
    QListWidget* list = ListOf(isURL);
    if (position < 0 || position >= list->count())
        return;
    const QString entry = EntryName(list, position);
    const int found = FindReference(newReferences_, isURL, entry);
    if (found < 0) {
        app_.prompts.ShowMessage(QStringLiteral("Error: Could not find reference '") + entry + u'\'');
        return;
    }
    const QString result =
        isURL ? OneLineText(app_.prompts.InputString(QStringLiteral("Edit the Reference URL"), entry))
              : app_.prompts.ShowOpenFileDialog(QStringLiteral("Select the Reference File"), entry,
                                                ReferenceFileFilter, 1);
    if (result.isEmpty() || HasLineBreak(result))
        return;
    // The reference itself counts: confirming the unchanged name is refused too.
    if (FindReference(newReferences_, isURL, result) >= 0) {
        app_.prompts.ShowMessage(QStringLiteral("A reference with this name already exists"));
        return;
    }
    newReferences_[found].Name = result;
    delete list->takeItem(position);
    AddAndSelect(list, result);
    isURL ? FireURLClick() : FireFileClick();
}

void frmEditRisk::RemoveReference(int position, bool isURL)
{
    QListWidget* list = ListOf(isURL);
    if (position < 0 || position >= list->count())
        return;
    const QString entry = EntryName(list, position);
    if (!app_.prompts.AskYesNo(QStringLiteral("Are you sure that you want to remove reference '") + ShowBidiControls(entry) +
                               QStringLiteral("'?")))
        return;
    for (qsizetype i = 0; i < newReferences_.size(); ++i) {
        if (newReferences_[i].IsURL != isURL || newReferences_[i].Name != entry)
            continue;
        newReferences_.removeAt(i);
        delete list->takeItem(position);
        if (list->count() > 0) {
            list->setCurrentRow(std::min(position, list->count() - 1));
        } else {
            list->setCurrentRow(-1);
            list->clearSelection();
        }
        break;
    }
    FireFileClick();
    FireURLClick();
}

void frmEditRisk::OpenReference(int position, bool isURL)
{
    QListWidget* list = ListOf(isURL);
    if (position < 0 || position >= list->count())
        return;
    const QString entry = EntryName(list, position);
    if (isURL) {
        QApplication::processEvents();
        OpenWebReference(app_.prompts, app_.settings.WebBrowserPath, entry);
        QApplication::processEvents();
        return;
    }
    // The desktop's launcher says nothing when the file is missing (a dangling link too).
    const QFileInfo file(entry);
    if (!file.exists()) {
        app_.prompts.ShowMessage(OpenFailure(53, entry, QStringLiteral("File not found")));
        return;
    }
    // A received profile may point at a program: the launcher would run it, so the user decides
    // first, seeing the file that would run.
    if (WouldRun(file) &&
        !app_.prompts.AskYesNo(QStringLiteral("The reference '") + file.canonicalFilePath() +
                                   QStringLiteral("' is a program, a script or a desktop entry, which may run when "
                                                  "opened.") +
                                   LineBreak + LineBreak + QStringLiteral("Are you sure that you want to open it?"),
                               false))
        return;
    // The desktop's launcher opens the file with the application for its type.
    if (!app_.prompts.OpenDocument(entry)) {
        app_.prompts.ShowMessage(SystemError(QFileInfo::exists(entry) ? EACCES : ENOENT));
        return;
    }
    QApplication::processEvents();
}

} // namespace qrv
