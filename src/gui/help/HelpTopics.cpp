/*
 * Holds the training-mode help texts and the tables that tie a window's controls and the main
 * menus to topic names. Each text is one constexpr C string with one line per paragraph and a "# "
 * prefix marking a heading. BuildBody turns a text into a body by calling AppendHelpHeading and
 * AppendHelpParagraph, which end every line with HelpLineBreak. Main-window topics are found by
 * exact name in kMainTopics. Dialog topics are found through FindDialogTopic, where an entry may
 * answer to several names; the Report and Options lookups then add their own closing note or
 * layout. The control and menu tables only map names to topic names and are handed out as spans,
 * and the caller shows whatever topic string they carry.
 */
#include "HelpTopics.h"

#include "util/TextRoutines.h"

#include <algorithm>
#include <array>

namespace qrv {

namespace {

// The texts are written as one line per paragraph; a line beginning with "# " is a heading.
// Paragraphs shared by several topics are written once.
#define FOR_EXAMPLE                                                                                                    \
    "For Example, if you are considering the risk associated with 23 PCs in a department, 7 from one supplier and "   \
    "16 from another, then if all PCs perform a job of equal importance, the weight assigned to each group of PCs "    \
    "might be 7 and 16 respectively."
// Ends with "\n", like COST_DETAILS, so it can close a text or make up a whole one; FOR_EXAMPLE
// has no trailing newline, so each use of it is followed by "\n".
#define RISK_VALUE_BUTTONS                                                                                             \
    "Use this option to eliminate or reinstate your risks. Eliminated risks will have a value of zero and active "     \
    "risks will have a value of 100%.\n"                                                                               \
    "On eliminating a risk you will be asked to enter some notes into the Risk Management Box, default text will "     \
    "appear automatically which you can accept or change.\n"
// Shared by the main window's CostsControls topic, after its heading, and by the Edit Risk
// dialog's costing entry, where it is the whole text; it gives three paragraphs.
#define COST_DETAILS                                                                                                   \
    "For each risk or set of risks you are able to recognise the budgeted cost of risk reduction and the amount "      \
    "spent.  The balance is automatically calculated.\n"                                                               \
    "If the risk under consideration has subrisks then the cost figures are calculated from the subrisks.  If the "    \
    "risk is the final risk in the hierarchy, then you are able to enter this information directly.\n"                \
    "Use the free text boxes to record an explanation of the amounts budgeted and spent.\n"

// One main-window topic; LookUpMainHelpTopic returns its status and title as they are and its text
// built into a body.
struct MainTopic {
    // The lookup key, compared exactly and case-sensitively; the control and menu tables refer to
    // these names, so renaming one here means renaming it there too.
    const char* name;
    const char* status;
    const char* title;
    // Lines split on "\n", each a heading ("# ") or a paragraph; a text with no non-empty line
    // builds an empty body while its status and title still show.
    const char* text;
};

// clang-format off
constexpr MainTopic kMainTopics[] = {
    {"TrainingForm", "Help and Training Information", "Help",
     "# Training Mode Window\n"
     "This window displays help about many aspects of the system. Move your mouse over any area of the screen and view the help text here.\n"
     "To obtain help on any of the menu lists available you must actually open the menu.\n"
     "The help text will relate to the menu regardless of where the mouse is positioned on the screen.\n"
     "IMPORTANT NOTE: While you are in the training mode any changes you make to the risks will be saved.\n"
     "You can re-enter the Training Mode at any time by selecting Training Mode from the Help Menu or pressing 'F1'.\n"
    },
    {"RiskHeirarchy", "Hierarchy of risks", "Risk Hierarchy",
     "# Risk Hierarchy\n"
     "Use the Risk Hierarchy to identify and manage the risks you face.\n"
     "To help you get started the system is supplied with some sample risk profiles for you to consider. You may access these using 'File' 'Open'. Alternatively, use 'Risk' 'Import' to add them to an existing profile that you are working with.\n"
     "SELECTING A RISK: Left clicking on a risk in the Risk Hierarchy selects that risk. It is then highlighted and information about it is displayed elsewhere on the screen.\n"
     "CHANGING THE RISK PROFILE: Use the 'Edit Risk Properties' button on the right of the screen. Alternatively, right click on a risk or use the 'Risk' menu to add new risks and edit risk properties.\n"
    },
    {"SubrisksTab", "Details and views of subrisks", "Subrisk Analysis Tabs",
     "# Subrisk Analysis Tabs\n"
     "These tabs display information about the risk selected - this is the risk highlighted in the Risk hierarchy window.\n"
     "NOTE: If you have selected a risk at the lowest level in the hierarchy the analysis tabs will be empty.\n"
    },
    {"Subrisks", "Subrisks which make up the selected risk", "Subrisks",
     "# Subrisks\n"
     "This tab displays information about the immediate sub-risks of the selected risk.\n"
     "These sub-risks are used to calculate the value of the selected risk.\n"
     "HINT: Drag the column headings in this display to view more information on screen.\n"
    },
    {"Chart1", "Chart of subrisks' relative risks", "Risk Values",
     "# Risk Values\n"
     "This analyses the current level of risk for each of the sub risks expressed in absolute terms as a percentage. \n"
     "If the risk has been sub analysed then the Risk Value is calculated as the total of the weighted risks of each of its subrisks.\n"
     "If it has not been sub analysed then the value will be Zero or 100%.\n"
    },
    {"Chart2", "Chart of subrisks' contributory risks", "Contributory Risk",
     "# Contributory Risk\n"
     "This chart describes the extent to which each sub risk contributes to the total risk of the parent risk.\n"
     "This is calculated as the current risk multiplied by the proportional weight of the risk.\n"
     "This is to be distinguished from the Risk Value which described the absolute value of a particular risk.\n"
    },
    {"Chart3", "Chart of subrisks' relative weights", "Weight",
     "# Weight\n"
     "The weight describes the relative importance of each risk. It is used in calculating Contributory Risk which adds up to give the total risk of the parent.\n"
     FOR_EXAMPLE "\n"
    },
    {"Nature", "Definition of the risk", "Risk Definition",
     "# Definition of the Risk\n"
     "Use this area to record a brief description of the risk. \n"
     "Double click in this box to enlarge it if you need more space.\n"
    },
    {"ReportForm", "Report window", "Reports",
     "# Reports\n"
     "Use this dialog box to produce reports for the currently selected risk and the risks below it.\n"
     "Use the selection criteria available to refine the report as required.  Selecting more than one condition for the report will apply all the criteria selected.\n"
     "Use the 'File' dialog box to save the report for viewing using your web browser, or importing into a spread sheet or other desktop package for subsequent manipulation.\n"
     "Saving the report as an HTML file makes it immediately available to share with other users on your local intranet or across the World Wide Web.\n"
    },
    {"EmployeesForm", "Employees window", "Employees",
     "# Employees\n"
     "Press the 'Help' button for information on employees.\n"
    },
    {"PasswordForm", "Password window", "Your Password",
     ""
    },
    {"OptionsForm", "Options window", "Options and Settings",
     ""
    },
    {"CostsControls", "Budget and actual cost information", "Cost Details",
     "# Cost Details\n"
     COST_DETAILS
    },
    {"FileMenu", "File menu", "The File Menu",
     "Use the options on this menu to open existing risk profiles and create new ones. \n"
     "SAVE: The system has an autosave function which will save the changes every five minutes. You can change this configuration at any time by accessing the system Options found on the Tools menu.\n"
     "EXIT: Use this option to quit the application. Any changes made will be saved automatically.\n"
    },
    {"EditMenu", "Edit menu", "The Edit Menu",
     "UNDO/REDO: Take back the last change of the risk profile, or make it again (Ctrl+Z, Ctrl+Y). The menu names the change. How many changes are kept is set in the Options on the Tools menu.\n"
     "FIND RISK: Open a find bar under the Risk Hierarchy and type part of a risk's name (Ctrl+F). F3 finds the next risk, Shift+F3 the one before; 'Search texts too' also looks in the definitions, notes and references.\n"
    },
    {"RiskMenu", "Risk menu", "The Risk Menu",
     "Use this menu to manage the risk selected in the Risk Hierarchy.\n"
     "This menu is available from the menu options at the top of the screen and by right clicking the mouse on the Risk Hierarchy window.\n"
     "ADD SUB RISK: Where appropriate, break the risk down into two or more sub risks, each of which may again be sub-analysed or managed directly.\n"
     "CUT/COPY/PASTE: This can be used to copy standard risks to different places in the hierarchy, this can also be used to re-organise your hierarchy.\n"
     "SHOW SUB RISKS: Use this option to open up the risk hierarchy to show immediate sub risks only, using '*' will open all the sub risks below the selected risk.\n"
    },
    {"OrderMenu", "Order menu", "The Order Menu",
     "Use this menu to change the order of the selected risk within the hierarchy. F5 and F6 can also be used to move the risk up and down.\n"
    },
    {"ToolsMenu", "Tools menu", "The Tools Menu",
     "# Set Password\n"
     "Use this option to change the password.\n"
     "# Edit Staff File\n"
     "Use this option to add, change or delete information from the staff file.\n"
     "Use 'Options' to view or change the system parameters.\n"
    },
    {"HelpMenu", "Help menu", "The Help Menu",
     "Use 'Exit Training Mode' to de-activate the help text box.\n"
     "HINT: You can re-enter the training mode at any time by selecting the training mode from the help menu or pressing 'F1'.\n"
    },
    {"Manager1", "Primary and secondary managers", "Risk Managers",
     "# Primary and Secondary Managers\n"
     "Use this feature to allocate primary and secondary responsibility between staff members.\n"
     "To add, delete or change details on a member of staff use the 'Edit Staff File' option on the 'Tools' menu.\n"
    },
    {"References", "Goto References", "Goto References",
     "# Goto References\n"
     "Press this button to view and use file/document references and URLs for the selected risk\n"
     "The Quorvane can contain references to any number of files. Providing you have access to the file and relevant application they can be open from within the risk manager.\n"
     "If you have access to the internet or an intranet then you will be able to start your web browser and go directly to the related URL.\n"
    },
    {"RiskManagementNotes", "Notes on how the risk is to be managed", "Risk Management Notes",
     "# Risk Management Notes\n"
     "Use this space to record free text notes on the management approach you intend to adopt and make notes on progress.\n"
     "Double click in this box to enlarge it if you need more space.\n"
    },
    {"TolerableRisk", "Tolerable or acceptable risk level - type new value and press Enter", "Tolerable Risk",
     "# Tolerable Risk\n"
     "Use tolerable risk to define your tolerance levels. This can be redefined as you make progress in managing your risks.\n"
    },
    {"TolerableRiskBar", "Tolerable or acceptable risk level", "Tolerable Risk",
     "# Tolerable Risk\n"
     "The bar displays the tolerable value of the selected risk. This can be redefined as you make progress in managing your risks or deadlines approach.\n"
     "Right click on this bar to enter a new value for tolerabe risk.\n"
    },
    {"Weight", "Weight or importance - type new value and press Enter", "Weight",
     "# Weight\n"
     "Use this option to set the weight of a particular risk.\n"
     "The weight described the relative importance of each sub risk.\n"
     "It is used in calculating Contributory Risk - which adds up to give the total risk of the parent. \n"
     FOR_EXAMPLE "\n"
     "NOTE: All new risks created will have a default weight of 1.\n"
    },
    {"Is100PerCentRisk", "Buttons to set the risk value", "Risk Value",
     "# Eliminate/Reinstate risks\n"
     RISK_VALUE_BUTTONS
    },
    {"Risk", "Risk Value", "Risk Value",
     "# Risk Value\n"
     "This displays the risk value of the selected risk.\n"
     "If the risk has been sub analysed then the Risk Value is calculated as the total of the weighted risks of each of its subrisks.\n"
     "If it has not been sub analysed then the value will be Zero or 100%.\n"
     "You can record risk reduction by right clicking in this area.\n"
    },
    {"DueDate", "Due Date enter as DDMMYYYY or DD/MM/YYYY", "Due Date",
     "# Due Date\n"
     "Use this to set a target date for risk reduction.\n"
     "Enter the due date using four digits for the year as DDMMYYYY or DD/MM/YYYY.\n"
     "Risk values that have not been reduced to below there tolerable value are classified as overdue and identified by an alarm symbol overlaying the Year 2000 Crossed Finger Image.\n"
    },
    {"RiskImage", "Year 2000 Image", "Year 2000 Image",
     "# Year 2000 Image\n"
     "This picture identifies the status of the selected risk. It can have three possible states; Active, Overdue and Below Tolerance.\n"
     "ACTIVE: This occurs when a risk is above its tolerable value and within the due date, or a due date has not been entered. It is identified by the Year 2000 Crossed Finger Image.\n"
     "OVERDUE: This occurs when a risk is above its tolerable value and the due date is in the past. It is identified by an alarm overlaying the Year 2000 Crossed Finger Image.\n"
     "BELOW TOLERANCE: This occurs when a risk has been reduced to below it's tolerable value. It is identified by a tick overlaying the Year 2000 Crossed Finger Image.\n"
    },
    {"EditRiskProperties", "Edit Risk Properties", "Edit Risk Properties",
     "# Edit Risk Properties\n"
     "Press this button to edit the selected risk's properties, including references.\n"
    },
};

// One dialog topic, used by the Edit Risk, Report and Options tables and found by FindDialogTopic.
struct DialogTopic {
    // Each part is matched exactly, so "VirtualTabs_Cost|Costing" is found by either
    // "VirtualTabs_Cost" or "Costing"; no part may be empty or carry spaces, as the split keeps
    // them.
    const char* names; // one topic, or several separated by "|"
    const char* text;
};

// Topics of the Edit Risk Properties dialog, reached through kEditRiskControls. Entries are
// scanned in order and the first whose names match wins, so a name listed twice only ever reaches
// the earlier entry. None of these texts has a "# " line, so each line becomes a plain paragraph.
constexpr DialogTopic kEditRiskTopics[] = {
    {"VirtualTabs_Nature",
     "Use the options available to define the risk, giving it a description, weight, tolerable value, due date and risk management notes.\n"},
    {"VirtualTabs_Cost|Costing",
     COST_DETAILS},
    {"VirtualTabs_Managers|Managers",
     "Use this feature to allocate primary and secondary responsibility between staff members.\n"
     "To add, delete or change details on a member of staff use the 'Edit Staff File' function on the 'Tools' menu.\n"},
    {"VirtualTabs_References",
     "Use this area to record references to documents, files and URLs that relate to the selected risk.\n"
     "File references can be added, changed and deleted using the appropriate button.\n"
     "Files can be opened from within the Quorvane by clicking the 'Open' button. If you have Internet access you will be able to start your web browser and go directly to the related URL.\n"},
    {"RiskName",
     "Please enter a name for the risk\n"},
    {"Definition",
     "Use this space to enter a definition of the risk.\n"
     "Double click in this box to enlarge it if you need more space.\n"},
    {"Weight",
     "Use this option to set the weight of a particular risk.\n"
     "The weight describes the relative importance of each sub risk.\n"
     "It is used in calculating Contributory Risk - which adds up to give the total risk of the parent. \n"
     FOR_EXAMPLE "\n"
     "NOTE: All new risks created will have a default weight of 1.\n"},
    {"TolerableRisk",
     "Enter the tolerable level for the selected risk.\n"
     "This can be redefined as as you make progress in managing your risks.\n"},
    {"DueDate",
     "Use this to set a target date for risk reduction.\n"
     "Enter the due date using four digits for the year as DDMMYYYY or DD/MM/YYYY.\n"
     "Risk values that have not been reduced to below their tolerable value are classified as overdue and identified by an alarm symbol overlaying the Year 2000 Crossed Finger Image.\n"
     "Use 'overdue' status or due date as one of your selection criteria when producing reports.\n"},
    {"RiskValueButtons",
     RISK_VALUE_BUTTONS},
    {"RiskManagementNotes",
     "Use this space to record free text notes on the management approach you intend to adopt and make notes on progress made.\n"
     "Double click in this box to enlarge it if you need more space.\n"},
    {"FileReferences",
     "Use this area to record file reference relating to the selected risk. Files can be added, changed or deleted using the appropriate button.\n"
     "Files can be opened from within the Quorvane by clicking the 'open' button.\n"},
    {"URLReferences",
     "Use this function to enter any number of URLs relating to the Risk selected. If you have Internet access you will be able to start your web browser and goto the related URL.\n"},
};

// Every Report topic ends with this note.
constexpr const char* kReportClosing =
    "NOTE: this system has been designed to manage your risks in a hierarchy. This hierarchy is best read with the Quorvane or as an HTML report.";

// Texts without the closing note: ReportHelpBody appends kReportClosing as one more paragraph, so
// adding it here would show it twice.
constexpr DialogTopic kReportTopics[] = {
    {"RiskProperties",
     "Use this area to select the risk properties to be included in your report\n"},
    {"Include",
     "Use this option to select the risks to be considered in the report.\n"},
    {"SelectionCriteria",
     "Use this option to 'filter' the risks included on the report by selected on staff and risk levels.\n"},
    {"File",
     "This system offers a file name based on the current date. \n"
     "Reports can be saved in HTML format, ready to be published on the world wide web or intranet.\n"
     "NOTE: Your Browser path should be set-up in the 'Tools - Options' menu\n"
     "HINT: Use the comma delimeted format to save the file for importing into a spreasheet for further manipulation. \n"},
};

// Options: a first and an optional second paragraph.
constexpr DialogTopic kOptionsTopics[] = {
    {"ViewTab",
     "Use this option to show or hide the subrisk analysis tabs. When these are hidden, the risk hierarchy will expand.\n"},
    {"Autoselect",
     "This option causes the screen display to change automatically as you move your mouse over the risks in the hierarchy window.\n"
     "Uncheck the box to turn Autoselection off\n"},
    {"WebBrowser",
     "This field should contain the file name and path for your web browser. This will be used to open URL references and view HTML reports.\n"
     "Common web browsers are Netscape (netscape.exe) and Internet Explorer (iexplore.exe).\n"},
    {"Confirmation",
     "Use these options to ask for confirmation when performing potentially dangerous actions.\n"
     "To remove the confirmation, uncheck the appropriate box\n"},
    {"Autosave",
     "This option sets the number of minutes between automatic saves of the current risk profile.\n"
     "Uncheck the box to turn Autosaving off\n"},
    {"UndoLevels",
     "This option sets how many changes Edit - Undo can take back. Beyond it the oldest changes are dropped.\n"
     "A new number applies from the next risk profile opened or started, or at once when nothing can be undone.\n"},
};

// Main-window control names to kMainTopics names; many controls share one topic. A null topic
// gives the control handlers that do nothing, so a mouse or focus search stops there and the
// parent's topic is not shown either.
constexpr ControlTopic kMainWindowControls[] = {
    {"tvRisks", "RiskHeirarchy"},
    {"tabSubrisks", "SubrisksTab"},
    {"lvSubrisks", "Subrisks"},
    {"lvCosts", "CostsControls"},
    {"txtBudgetText", "CostsControls"},
    {"txtBudgetValue", "CostsControls"},
    {"txtActualText", "CostsControls"},
    {"txtActualValue", "CostsControls"},
    {"lblBudget", "CostsControls"},
    {"lblActual", "CostsControls"},
    {"lblLeftToSpend", "CostsControls"},
    {"chartRiskValues", "Chart1"},
    {"chartRisks", "Chart2"},
    {"chartWeights", "Chart3"},
    {"txtNature", "Nature"},
    {"lblNature", "Nature"},
    {"lblRiskCaption", "Risk"},
    {"lblRiskInset", "Risk"},
    {"lblRiskValue", "Risk"},
    {"lblTolerableRiskCaption", "TolerableRiskBar"},
    {"lblTolerableRiskInset", "TolerableRiskBar"},
    {"lblTolerbleRisk", "TolerableRiskBar"},
    {"lblTolerable", "TolerableRisk"},
    {"txtTolerable", "TolerableRisk"},
    {"updownTolerable", "TolerableRisk"},
    {"lblWeight", "Weight"},
    {"txtWeight", "Weight"},
    {"updownWeight", "Weight"},
    {"optIs100PerCentRisk", "Is100PerCentRisk"},
    {"lblDueDate", "DueDate"},
    {"txtDueDate", "DueDate"},
    {"Label2", "RiskManagementNotes"},
    {"txtNotes", "RiskManagementNotes"},
    {"frameManagers", "Manager1"},
    {"Label6", "Manager1"},
    {"Label1", "Manager1"},
    {"imgRisk", "RiskImage"},
    {"cmdEditRiskProperties", "EditRiskProperties"},
    {"cmdEditReferences", "References"},
    {"tabRiskDetails", nullptr}, // shows no help
};

// Both controls of the training window show the same topic.
constexpr ControlTopic kTrainingWindowControls[] = {
    {"txtInfo", "TrainingForm"},
    {"cmdExitTrainingMode", "TrainingForm"},
};

// Control names to kEditRiskTopics names, using either part of a "|" name. The indexed names such
// as "optProperties(0)" are matched literally, so each option button gets its own topic.
constexpr ControlTopic kEditRiskControls[] = {
    {"optProperties(0)", "VirtualTabs_Nature"},
    {"optProperties(1)", "VirtualTabs_Cost"},
    {"optProperties(2)", "VirtualTabs_Managers"},
    {"optProperties(3)", "VirtualTabs_References"},
    {"Label1", "RiskName"},
    {"txtRiskName", "RiskName"},
    {"lblNature", "Definition"},
    {"txtNature", "Definition"},
    {"lblWeight", "Weight"},
    {"txtWeight", "Weight"},
    {"lblTolerable", "TolerableRisk"},
    {"txtTolerable", "TolerableRisk"},
    {"lblDueDate", "DueDate"},
    {"txtDueDate", "DueDate"},
    {"optIs100PerCentRisk", "RiskValueButtons"},
    {"Label2", "RiskManagementNotes"},
    {"txtNotes", "RiskManagementNotes"},
    {"lblBudget", "Costing"},
    {"txtBudgetText", "Costing"},
    {"txtBudgetValue", "Costing"},
    {"lblActual", "Costing"},
    {"txtActualText", "Costing"},
    {"txtActualValue", "Costing"},
    {"lblLeftToSpend", "Costing"},
    {"Label6", "Managers"},
    {"Label3", "Managers"},
    {"Label7", "Managers"},
    {"Label4", "FileReferences"},
    {"lstFiles", "FileReferences"},
    {"cmdOpenFile", "FileReferences"},
    {"cmdEditFile", "FileReferences"},
    {"cmdAddFile", "FileReferences"},
    {"cmdRemoveFile", "FileReferences"},
    {"lblURL", "URLReferences"},
    {"lstURLs", "URLReferences"},
    {"cmdOpenURL", "URLReferences"},
    {"cmdEditURL", "URLReferences"},
    {"cmdAddURL", "URLReferences"},
    {"cmdRemoveURL", "URLReferences"},
};

// Report dialog control names to kReportTopics names; frames and their contents share a topic so
// that moving anywhere over a group shows it.
constexpr ControlTopic kReportControls[] = {
    {"frameProperties", "RiskProperties"},
    {"chkProperty", "RiskProperties"},
    {"Frame1", "Include"},
    {"optInclude", "Include"},
    {"frameSelection", "SelectionCriteria"},
    {"lblManager", "SelectionCriteria"},
    {"txtPercent", "SelectionCriteria"},
    {"frameFile", "File"},
    {"lbl3", "File"},
    {"Label1", "File"},
    {"txtFilename", "File"},
};

// Options dialog control names to kOptionsTopics names.
constexpr ControlTopic kOptionsControls[] = {
    {"chkAutoselect", "Autoselect"},
    {"chkAutosave", "Autosave"},
    {"lblAutosave", "Autosave"},
    {"updownAutosave", "Autosave"},
    {"lblUndoLevels", "UndoLevels"},
    {"txtUndoLevels", "UndoLevels"},
    {"chkViewAnalysisSubriskTabs", "ViewTab"},
    {"Label2", "WebBrowser"},
    {"txtWebBrowser", "WebBrowser"},
    {"cmdBrowse", "WebBrowser"},
    {"Frame2", "Confirmation"},
    {"chkConfirmOnExit", "Confirmation"},
    {"chkConfirmOnDeleteRisk", "Confirmation"},
    {"chkConfirmOnDeleteEmployee", "Confirmation"},
};

// Main menu object names to kMainTopics names, for when a menu opens.
constexpr MenuTopic kMenuOpeningTopics[] = {
    {"mnuFile", "FileMenu"},
    {"mnuEdit", "EditMenu"},
    {"mnuRisk", "RiskMenu"},
    {"mnuOrder", "OrderMenu"},
    {"mnuTools", "ToolsMenu"},
    {"mnuHelp", "HelpMenu"},
};

// Menu entries to the kMainTopics topic of the window each command opens.
constexpr MenuTopic kMenuCommandTopics[] = {
    {"mnuToolsOptions", "OptionsForm"},
    {"mnuToolsPassword", "PasswordForm"},
    {"mnuRiskReport", "ReportForm"},
    {"mnuToolsStaff", "EmployeesForm"},
};
// clang-format on

#undef FOR_EXAMPLE
#undef RISK_VALUE_BUTTONS
#undef COST_DETAILS

// Builds a body from its lines: headings and paragraphs.
QString BuildBody(const char* text)
{
    // Built by appending, so every heading and paragraph, the last one included, ends with two
    // HelpLineBreak.
    QString body;
    // SkipEmptyParts drops the empty piece after the final "\n" and any blank line, so they add
    // nothing to the body.
    const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Only "# " with its space marks a heading; mid(2) strips the marker. For example, "#
        // Weight\nUse this...\n" becomes "Weight", a break, 34 hyphens, two breaks, then "Use
        // this..." and two breaks.
        if (line.startsWith(QStringLiteral("# ")))
            AppendHelpHeading(body, line.mid(2));
        else
            AppendHelpParagraph(body, line);
    }
    return body;
}

// Taking the array by reference keeps its size N, so the range-for walks the whole table without a
// separate count.
template <size_t N>
const DialogTopic* FindDialogTopic(const DialogTopic (&table)[N], const QString& topic)
{
    for (const DialogTopic& entry : table) {
        // Latin-1 suffices for the names; they are split again on every lookup, as the tables hold
        // no parsed form.
        const QStringList names = QString::fromLatin1(entry.names).split(u'|');
        if (names.contains(topic)) // exact: topics are case-sensitive
            return &entry;
    }
    // Null for an unknown topic; with the current tables an empty topic also ends here, since no
    // name splits into an empty part.
    return nullptr;
}

} // namespace

void AppendHelpHeading(QString& body, const QString& heading)
{
    // The hyphen line is always 34 long, whatever the heading's length, and the second break
    // leaves an empty line before the first paragraph.
    body += heading + HelpLineBreak + QString(34, u'-') + HelpLineBreak + HelpLineBreak;
}

void AppendHelpParagraph(QString& body, const QString& paragraph)
{
    // Two breaks give the empty line between paragraphs; the last paragraph of a body keeps them
    // too.
    body += paragraph + HelpLineBreak + HelpLineBreak;
}

MainHelpText LookUpMainHelpTopic(const QString& topic)
{
    // An empty topic returns three empty strings without scanning the table.
    if (topic.isEmpty())
        return {};
    for (const MainTopic& entry : kMainTopics) {
        // Exact comparison, so "riskheirarchy" does not find "RiskHeirarchy"; the texts are
        // decoded as UTF-8 while the name is compared as Latin-1.
        if (topic == QLatin1String(entry.name))
            return {QString::fromUtf8(entry.status), QString::fromUtf8(entry.title), BuildBody(entry.text)};
    }
    // An unknown topic shows its own name as status and body, left unformatted (no trailing
    // breaks), with an empty title.
    return {topic, QString(), topic};
}

// Returns the names in table order, the same order in which LookUpMainHelpTopic scans them.
QStringList MainHelpTopicNames()
{
    QStringList names;
    for (const MainTopic& entry : kMainTopics)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

std::optional<QString> EditRiskHelpBody(const QString& topic)
{
    // The returned pointer refers to the static table, so it stays valid for the program's
    // lifetime.
    if (const DialogTopic* entry = FindDialogTopic(kEditRiskTopics, topic))
        return BuildBody(entry->text);
    return std::nullopt;
}

// The body of a found topic, with kReportClosing always added after its own paragraphs; an unknown
// topic gives nothing, not even the note.
std::optional<QString> ReportHelpBody(const QString& topic)
{
    const DialogTopic* entry = FindDialogTopic(kReportTopics, topic);
    if (!entry)
        return std::nullopt;
    QString body = BuildBody(entry->text);
    // Appended as a paragraph, so the body ends with two breaks just as BuildBody's bodies do.
    AppendHelpParagraph(body, QString::fromUtf8(kReportClosing));
    return body;
}

// Lays out its text differently from BuildBody: no "# " handling, and no breaks after the second
// paragraph.
std::optional<QString> OptionsHelpBody(const QString& topic)
{
    const DialogTopic* entry = FindDialogTopic(kOptionsTopics, topic);
    if (!entry)
        return std::nullopt;
    // Lines past the second are dropped. value() gives an empty string for a missing line, so the
    // single-line ViewTab text yields its sentence followed by two breaks and nothing after them.
    const QStringList paragraphs = QString::fromUtf8(entry->text).split(u'\n', Qt::SkipEmptyParts);
    return paragraphs.value(0) + HelpLineBreak + HelpLineBreak + paragraphs.value(1);
}

// Joins three sentences with two LineBreak each, rather than the HelpLineBreak that the help
// bodies use, and adds none at the end.
QString TrainingStartMessage()
{
    const QString twoBreaks = LineBreak + LineBreak;
    return QStringLiteral("The system will start up in Training Mode.") + twoBreaks +
           QStringLiteral("Context-sensitive help is offered in the blue box to the left of the screen.") + twoBreaks +
           QStringLiteral("Move your mouse over any area of the screen and the associated help text will be displayed.");
}

// Each accessor returns a view of a static constexpr table, so the entries and their strings live
// for the whole run and nothing is copied.
std::span<const ControlTopic> MainWindowHelpControls() { return kMainWindowControls; }
std::span<const ControlTopic> TrainingWindowHelpControls() { return kTrainingWindowControls; }
std::span<const ControlTopic> EditRiskHelpControls() { return kEditRiskControls; }
std::span<const ControlTopic> ReportHelpControls() { return kReportControls; }
std::span<const ControlTopic> OptionsHelpControls() { return kOptionsControls; }
// Opening topics are keyed by menu object names, and command topics by the names of menu entries.
std::span<const MenuTopic> MenuOpeningTopics() { return kMenuOpeningTopics; }
std::span<const MenuTopic> MenuCommandTopics() { return kMenuCommandTopics; }

} // namespace qrv
