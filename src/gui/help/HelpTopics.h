#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace qrv {

// Help texts break lines with CR LF (message boxes use a single CR).
inline const QString HelpLineBreak = QStringLiteral("\r\n");

// Appends a heading: the text, a line of 34 hyphens and an empty line.
void AppendHelpHeading(QString& body, const QString& heading);
// Appends a paragraph followed by an empty line.
void AppendHelpParagraph(QString& body, const QString& paragraph);

// The three texts of a main-window topic: the status-bar line, the training window's caption
// and its body.
struct MainHelpText {
    QString status;
    QString title;
    QString body;
};

// A main-window topic (names are case-sensitive). An empty topic gives three empty texts; an
// unknown one its own name as status text and body, and no title.
MainHelpText LookUpMainHelpTopic(const QString& topic);
QStringList MainHelpTopicNames();

// The body of an Edit Risk Properties topic, or nothing for a topic not in its table.
std::optional<QString> EditRiskHelpBody(const QString& topic);
// The body of a Report topic (its paragraphs and the closing note), or nothing.
std::optional<QString> ReportHelpBody(const QString& topic);
// The Options dialog's text of a topic: its first paragraph, an empty line and its second; or
// nothing for a topic not in its table.
std::optional<QString> OptionsHelpBody(const QString& topic);

// Shown once per run, after the first profile of a run that started in training mode.
QString TrainingStartMessage();

// Which control of a window shows which topic. `control` is an object name; it also covers the
// elements of a control array of that name ("imgRisk" covers "imgRisk(0)" to "imgRisk(2)").
struct ControlTopic {
    const char* control;
    const char* topic; // none: the control shows no help, and hides its parent's
};

std::span<const ControlTopic> MainWindowHelpControls();
std::span<const ControlTopic> TrainingWindowHelpControls();
std::span<const ControlTopic> EditRiskHelpControls();
std::span<const ControlTopic> ReportHelpControls();
std::span<const ControlTopic> OptionsHelpControls();

// The topics of the main window's menus, shown when a menu opens or before a command's window.
struct MenuTopic {
    const char* menu; // object name of the menu or of the menu entry
    const char* topic;
};
std::span<const MenuTopic> MenuOpeningTopics();
std::span<const MenuTopic> MenuCommandTopics();

} // namespace qrv
