/*
 * Runs the quorvane-cli command-line tool. RunCli hands the arguments to RunCommand, which picks a
 * handler by the first word, parses the rest with Options against that command's own lists of
 * valued options and flags, and calls the handler; handlers load profiles with LoadProfile, pick a
 * risk with SelectRisk, and either write files or stream text to an Output that remembers the
 * first failed write. Errors travel as exceptions: UsageError gives exit 2 with the usage text,
 * Failure and out-of-memory give exit 1, and a write failure found when Output is flushed at the
 * end also turns the status into 1. Each handler that needs the date reads it once through
 * MakeClock, so one run sees a single date and time, and --today or --time make it repeatable.
 */
#include "CliApplication.h"

#include "AnalysisText.h"
#include "DiffText.h"
#include "HistoryCommand.h"
#include "JsonText.h"
#include "MapCommand.h"
#include "MasterPassword.h"
#include "TerminalText.h"
#include "analysis/RiskFinder.h"
#include "model/Profile.h"
#include "model/RiskEvaluation.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "app/AppSettings.h"
#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/ReportFiles.h"
#include "report/ReportSelection.h"
#include "util/NumberText.h"
#include "util/Clock.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/LinkSafety.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace qrv {

namespace {

const QString kUsage = QStringLiteral(
    "Usage: quorvane-cli COMMAND PROFILE [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  show PROFILE [--json] [--today D]\n"
    "      List the risks of a profile with their risk values, or all data as JSON.\n"
    "  save PROFILE -o OUT [--time T --today D]\n"
    "      Load a profile and save it as OUT (as File > Save As).\n"
    "  export PROFILE [--risk PATH] [--exclude LIST] -o OUT [--time T --today D]\n"
    "      Write the branch at PATH with the chosen properties, without staff and managers.\n"
    "  import PROFILE --into PATH --from FILE -o OUT [--time T --today D]\n"
    "      Replace the subrisks of the risk at PATH with those of FILE; save the profile as OUT.\n"
    "  report PROFILE --format html|csv [--risk PATH] [--depth all|this|immediate|N]\n"
    "         [--exclude LIST] [--manager1 NAME] [--manager2 NAME] [--compare N] [--percent P]\n"
    "         [--date D] [--title T] -o OUT [--time T --today D]\n"
    "      Write a report on the risk at PATH as the Report window does. N: 1..20 levels;\n"
    "      --compare: 0 no check, 1 overdue, 2 within tolerance, 3 above tolerance, 4 active and\n"
    "      due on or before --date, 5 >, 6 >=, 7 <, 8 <= --percent (default 50).\n"
    "  rank PROFILE [--risk PATH] [--top N] [--branches] [--json] [--today D]\n"
    "      Rank the risks by how many points treating each would take off the top risk's value.\n"
    "  map PROFILE [--risk PATH] [--depth N] [--width W] -o OUT.svg [--today D]\n"
    "      Draw the risk at PATH as a map (SVG): each risk's area is its share of that risk's\n"
    "      value, coloured by its status; N: levels of subrisks drawn, 1..20 (default 4).\n"
    "  check PROFILE [--json] [--today D]\n"
    "      List what is inconsistent or forgotten in a profile; exit 3 when anything is found.\n"
    "  find PROFILE TEXT [--texts] [--case] [--json]\n"
    "      List the full names of the risks whose name holds TEXT, in display order; --texts:\n"
    "      or their definition, notes, budget or actual text or a reference; --case: capitals\n"
    "      must match. Exit 3 when no risk matches. (Write -- before a TEXT that begins with -.)\n"
    "  diff OLD NEW [--json] [--today D]\n"
    "      List what changed from profile OLD to profile NEW, risk by risk, and the values that\n"
    "      moved; exit 3 when they differ.\n"
    "  merge BASE OURS THEIRS -o OUT [--time T --today D]\n"
    "      Merge the changes from BASE to THEIRS into OURS, risk by risk, and save it as OUT;\n"
    "      exit 1 on conflicts (OUT keeps OURS for them; each is listed on standard error).\n"
    "  history PROFILE [--risk PATH] [--json] [--today D]\n"
    "      List the versions of PROFILE kept in git, newest first (the working copy first when it\n"
    "      differs), with the value and tolerable level of the risk at PATH in each.\n"
    "  set-master-password\n"
    "      Ask twice for the administrator's master password (not shown) and store its hash in\n"
    "      the settings file; from standard input, one line each, when it is not a terminal.\n"
    "  --help, --version\n"
    "\n"
    "PATH: the risk names from the top risk down, joined by \" \\ \" (the top risk is named after\n"
    "the file). LIST: comma-separated property numbers 0..12 to leave out. D: DD/MM/YYYY. T: HH:MM:SS.\n");

// Thrown for a bad command line; RunCommand prints it followed by the usage text and returns 2.
struct UsageError {
    QString text;
};
// Thrown once the command line is accepted but the work fails (loading, selecting, writing);
// RunCommand prints it with control characters shown and returns 1.
struct Failure {
    QString message;
};

// The write result is not checked; used for standard error, whose failures do not change the exit
// status.
void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Standard output, remembering the first failed write: a full disk behind a redirection must
// not end in success.
class Output {
public:
    explicit Output(std::FILE* stream) : stream_(stream) {}
    std::FILE* Stream() const { return stream_; }
    void Write(QByteArrayView bytes)
    {
        // An empty piece is skipped; a short write records the error, but later writes still go
        // ahead.
        if (!bytes.isEmpty() && std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream_) != size_t(bytes.size()))
            Fail();
    }
    void WriteText(const QString& text) { Write(QByteArrayView(text.toUtf8())); }
    // Flushes and returns the system's message for the first failure, or the empty text.
    QString Finish()
    {
        // fflush can fail even when every fwrite succeeded, because buffered data only reaches the
        // file here; ferror also catches a failure of a write made directly on the stream.
        if (std::fflush(stream_) != 0 || std::ferror(stream_))
            Fail();
        return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
    }

private:
    void Fail()
    {
        // Only the first error is kept; EIO is taken when errno is zero, so a failure can never
        // read as success.
        if (error_ == 0)
            error_ = errno != 0 ? errno : EIO;
    }

    std::FILE* stream_;
    int error_ = 0;
};

class Options {
public:
    // Arguments are read left to right; a valued option takes the next argument as its value even
    // when that begins with "-", so "-o --json" sets -o to "--json".
    Options(const QStringList& arguments, const QStringList& valued, const QStringList& flags)
    {
        bool optionsEnded = false;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            if (optionsEnded) {
                positional_.append(argument);
            } else if (argument == u"--") {
                optionsEnded = true; // what follows is positional, also when it begins with "-"
            } else if (valued.contains(argument)) {
                // A valued option that is the last argument has no value to take.
                if (i + 1 >= arguments.size())
                    throw UsageError{QStringLiteral("option %1 needs a value").arg(argument)};
                // A valued option given twice is refused rather than the last one winning; flags
                // may repeat freely.
                if (values_.contains(argument))
                    throw UsageError{QStringLiteral("option %1 given twice").arg(argument)};
                values_.insert(argument, arguments[++i]);
            } else if (flags.contains(argument)) {
                flags_.append(argument);
            } else if (argument.startsWith(u'-') && argument.size() > 1) {
                throw UsageError{QStringLiteral("unknown option %1").arg(argument)};
            } else {
                positional_.append(argument);
            }
        }
    }
    // Keeps "not given" (nullopt) apart from "given with empty text".
    std::optional<QString> Value(const QString& name) const
    {
        if (!values_.contains(name))
            return std::nullopt;
        return values_.value(name);
    }
    // An empty value counts as missing: -o "" fails just as if -o were not given.
    QString Required(const QString& name) const
    {
        const auto value = Value(name);
        if (!value || value->isEmpty())
            throw UsageError{QStringLiteral("option %1 is required").arg(name)};
        return *value;
    }
    bool Flag(const QString& name) const { return flags_.contains(name); }
    const QStringList& Positional() const { return positional_; }

private:
    QMap<QString, QString> values_;
    QStringList flags_;
    QStringList positional_;
};

FixedClock MakeClock(const Options& options)
{
    // One reading of the system clock: a date and a time read apart can straddle midnight.
    const QDateTime reading = QDateTime::currentDateTime();
    QDate today = reading.date();
    QTime now = reading.time();
    // --today replaces only the date and --time only the time; the other half still comes from the
    // single reading above.
    if (const auto text = options.Value(QStringLiteral("--today"))) {
        QDate date;
        if (!ParseDate(*text, date))
            throw UsageError{QStringLiteral("--today needs a date DD/MM/YYYY")};
        today = date;
    }
    if (const auto text = options.Value(QStringLiteral("--time"))) {
        // A text that does not fit the HH:mm:ss format gives an invalid QTime, which is refused.
        const QTime time = QTime::fromString(*text, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            throw UsageError{QStringLiteral("--time needs a time HH:MM:SS")};
        now = time;
    }
    return FixedClock(today, now);
}

// Starts with every property on and turns off each listed number: "3, 5" clears flags 3 and 5, an
// empty list keeps all, a number listed twice is harmless, and "1,,2" fails on its empty item.
PropertyFlags ParseExcludeList(const QString& list)
{
    PropertyFlags flags = AllPropertyFlags(true);
    if (list.isEmpty())
        return flags;
    for (const QString& item : list.split(u',')) {
        bool ok = false;
        const int index = item.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= PropertyFlagCount)
            throw UsageError{QStringLiteral("--exclude needs property numbers from 0 to 12")};
        flags[size_t(index)] = false;
    }
    return flags;
}

QString AbsolutePath(const QString& path)
{
    // A relative path is resolved against the current working directory.
    return QFileInfo(path).absoluteFilePath();
}

// File > Open: a fresh profile named after the file.
void LoadProfile(Profile& profile, const QString& path, const QString& appPath, bool namesAndValuesOnly = false)
{
    // Reset first so nothing from an earlier load remains; the path is stored absolute before
    // loading, and later handlers compare and print it.
    profile.Reset();
    profile.CurrentProfileFile = AbsolutePath(path);
    LoadEnvironment environment;
    environment.AppPath = appPath;
    environment.NamesAndValuesOnly = namesAndValuesOnly;
    const QString error = LoadProfileFile(profile, profile.CurrentProfileFile, nullptr, environment);
    if (!error.isEmpty())
        throw Failure{error};
}

Risk& SelectRisk(const Profile& profile, const std::optional<QString>& path)
{
    Risk& root = profile.RootRisk();
    if (!path)
        return root;
    // The first match in display order; a whole branch is skipped as soon as its name differs.
    const QStringList names = path->split(QStringLiteral(" \\ "));
    if (names.isEmpty() || names.first() != root.Name())
        throw Failure{QStringLiteral("No risk is selected")};
    struct Frame {
        Risk* risk;
        int depth;
    };
    // A depth-first search with an explicit stack, so a deeply nested tree cannot exhaust the call
    // stack.
    std::vector<Frame> pending{{&root, 0}};
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        // A frame whose depth is the last name's index has matched every name on its way down.
        if (frame.depth == names.size() - 1)
            return *frame.risk;
        const QString& wanted = names[frame.depth + 1];
        const auto& children = frame.risk->Subrisks();
        // Matching children are pushed in reverse, so the earliest sibling is popped first: with
        // two children named "A" where only the second has a "B" below, the first A's branch is
        // searched, fails, and then the second is tried.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if ((*it)->Name() == wanted)
                pending.push_back({it->get(), frame.depth + 1});
        }
    }
    // Reached when every branch dies out before the last name, including a path with more names
    // than the tree has levels.
    throw Failure{QStringLiteral("No risk is selected")};
}

// The tool asks nothing, so it also refuses a link that points nowhere.
void RefuseUnsafeLink(const QString& out)
{
    // An empty message means the path is accepted.
    if (QString refused = RefusedLinkMessage(out, LinkRule::StrangersAndDanglingLinks); !refused.isEmpty())
        throw Failure{refused};
}

QString ProfileArgument(const Options& options)
{
    // Extra positional arguments are refused rather than ignored.
    if (options.Positional().size() != 1)
        throw UsageError{QStringLiteral("give exactly one PROFILE")};
    return options.Positional().first();
}

void SaveWholeProfile(Profile& profile, const QString& out, const Clock& clock, const QString& appPath)
{
    // As File > Save As: the profile takes the new file's path and name.
    profile.CurrentProfileFile = AbsolutePath(out);
    // The link check runs on the new absolute path before anything is renamed or written.
    RefuseUnsafeLink(profile.CurrentProfileFile);
    // The root takes the new file's name, so the full names written in the file follow it.
    profile.RenameRootRisk(FileNameOfPath(profile.CurrentProfileFile));
    // The true argument and all flags set write the whole profile with every property, unlike
    // Export.
    const QString error = WriteProfileFile(profile.CurrentProfileFile, profile, profile.RootRisk(), true,
                                           AllPropertyFlags(true), clock, nullptr, appPath);
    if (!error.isEmpty())
        throw Failure{error};
}

int Show(const Options& options, const QString& appPath, Profile& profile, Output& out)
{
    const FixedClock clock = MakeClock(options);
    const bool json = options.Flag(QStringLiteral("--json"));
    // The list shows names and values only; the file is still checked in full.
    LoadProfile(profile, ProfileArgument(options), appPath, !json);
    if (json) {
        WriteProfileJson(profile, profile.CurrentProfileFile, clock.Today(),
                         [&out](QByteArrayView piece) { out.Write(piece); });
        return 0;
    }
    // The evaluation gives one row per risk with its depth and value, in the order they are
    // listed.
    const RiskEvaluation evaluation(profile.RootRisk());
    // Written in pieces: a deeply nested profile makes far more indentation than risks.
    constexpr qsizetype kFlushAt = qsizetype(1) << 20;
    QByteArray text;
    text.reserve(kFlushAt + 4096);
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        // Indentation is two spaces a level, appended in slices of at most kFlushAt so a very deep
        // row never needs one huge buffer; qint64 keeps depth times two from overflowing.
        for (qint64 indent = qint64(row.depth) * 2; indent > 0;) {
            const qsizetype piece = qsizetype(std::min<qint64>(indent, kFlushAt));
            text.append(piece, ' ');
            indent -= piece;
            if (text.size() >= kFlushAt) {
                out.Write(text);
                text.clear();
            }
        }
        AppendTerminalUtf8(text, row.risk->Name());
        text.append(", Risk ", 7);
        // The digits are written by hand and the value is truncated: 7 gives "7", 42 gives "42",
        // 100 gives "100", and 99.9 gives "99".
        const int value = int(row.value); // 0..100
        if (value >= 100)
            text.append('1');
        if (value >= 10)
            text.append(char('0' + (value / 10) % 10));
        text.append(char('0' + value % 10));
        text.append("%\n", 2);
        // Flushing after each line once the buffer passes 1 MiB keeps memory near one buffer plus
        // one line, however many risks there are.
        if (text.size() >= kFlushAt) {
            out.Write(text);
            text.clear();
        }
    }
    // The rest is written even when empty; Output::Write skips an empty piece.
    out.Write(text);
    return 0;
}

int Save(const Options& options, const QString& appPath, Profile& profile)
{
    // The clock and -o are checked before loading, so a usage error is reported without reading
    // the file.
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    LoadProfile(profile, ProfileArgument(options), appPath);
    SaveWholeProfile(profile, out, clock, appPath);
    return 0;
}

int Export(const Options& options, const QString& appPath, Profile& profile)
{
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    const PropertyFlags flags = ParseExcludeList(options.Value(QStringLiteral("--exclude")).value_or(QString()));
    LoadProfile(profile, ProfileArgument(options), appPath);
    const Risk& risk = SelectRisk(profile, options.Value(QStringLiteral("--risk")));
    // Writing over the profile that was just loaded is refused, compared as files rather than as
    // path texts.
    if (IsSameFile(out, profile.CurrentProfileFile))
        throw Failure{OpenProfileFileMessage(AbsolutePath(out))};
    RefuseUnsafeLink(AbsolutePath(out));
    // false with the chosen flags writes only the branch at --risk and only the properties not
    // excluded.
    const QString error = WriteProfileFile(AbsolutePath(out), profile, risk, false, flags, clock, nullptr, appPath);
    if (!error.isEmpty())
        throw Failure{error};
    return 0;
}

int ParseDepth(const QString& text)
{
    // Maps the words to the depth numbers: all is -1, this 0, immediate 1, and a number of levels
    // 1 to 20 stands as itself, so "immediate" and "1" give the same depth.
    if (text == u"all")
        return -1;
    if (text == u"this")
        return 0;
    if (text == u"immediate")
        return 1;
    bool ok = false;
    const int levels = text.toInt(&ok);
    if (!ok || levels < 1 || levels > 20)
        throw UsageError{QStringLiteral("--depth needs all, this, immediate or a number of levels from 1 to 20")};
    return levels;
}

// The Report window's checks, in its order, with its messages.
ReportCriteria ReadCriteria(const Options& options, const QString& todayText)
{
    ReportCriteria criteria;
    criteria.Depth = ParseDepth(options.Value(QStringLiteral("--depth")).value_or(QStringLiteral("all")));
    const auto manager1 = options.Value(QStringLiteral("--manager1"));
    const auto manager2 = options.Value(QStringLiteral("--manager2"));
    const auto compare = options.Value(QStringLiteral("--compare"));
    // Any of the three options, even given with an empty value, turns on selection by criteria.
    criteria.ByCriteria = manager1 || manager2 || compare;
    if (!criteria.ByCriteria)
        return criteria;
    // "This risk only" hides the selection criteria in the window.
    if (criteria.Depth == 0)
        throw UsageError{QStringLiteral("--depth this takes no --manager1, --manager2 or --compare")};
    criteria.Manager1 = manager1.value_or(QString());
    criteria.Manager2 = manager2.value_or(QString());
    if (compare) {
        bool ok = false;
        criteria.Comparison = compare->toInt(&ok);
        if (!ok || criteria.Comparison < 0 || criteria.Comparison >= ComparisonCount)
            throw UsageError{QStringLiteral("--compare needs a number from 0 to 8")};
    }
    // Only this comparison reads --date, taking today's date text when it is not given; an
    // explicit empty --date reaches the next check.
    if (criteria.Comparison == CompareActiveDueBy) {
        criteria.ComparisonDate = options.Value(QStringLiteral("--date")).value_or(todayText);
        QDate date;
        if (criteria.ComparisonDate.isEmpty())
            throw Failure{QStringLiteral("Please enter a comparison date")};
        if (!ParseDate(criteria.ComparisonDate, date))
            throw Failure{QStringLiteral("The comparison date is invalid")};
    } else if (criteria.Comparison >= CompareGreater) {
        const QString text = options.Value(QStringLiteral("--percent")).value_or(QStringLiteral("50"));
        bool ok = false;
        const double percent = text.trimmed().toDouble(&ok);
        // Rounded down before the range check: "12.7" gives 12 and "-0.5" gives -1; the range is
        // that of a 16-bit integer.
        if (!ok || !std::isfinite(percent) || std::floor(percent) < -32768 || std::floor(percent) > 32767)
            throw Failure{QStringLiteral("Please enter a number for the risk comparison")};
        criteria.Percent = int(std::floor(percent));
    }
    return criteria;
}

int Report(const Options& options, const QString& appPath, Profile& profile)
{
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    const QString format = options.Required(QStringLiteral("--format"));
    if (format != u"html" && format != u"csv")
        throw UsageError{QStringLiteral("--format needs html or csv")};
    const PropertyFlags flags = ParseExcludeList(options.Value(QStringLiteral("--exclude")).value_or(QString()));
    // Only the clock and the depth are usage errors; the window's own checks come after loading.
    ParseDepth(options.Value(QStringLiteral("--depth")).value_or(QStringLiteral("all")));
    LoadProfile(profile, ProfileArgument(options), appPath);
    Risk& risk = SelectRisk(profile, options.Value(QStringLiteral("--risk")));
    // Read after loading because its errors are Failures with the window's messages, not usage
    // errors.
    const ReportCriteria criteria = ReadCriteria(options, FormatDate(clock.Today()));
    const QString path = AbsolutePath(out);
    if (IsSameFile(path, profile.CurrentProfileFile))
        throw Failure{OpenProfileFileMessage(path)};
    RefuseUnsafeLink(path);
    // Marks which risks of the branch go into the report; both formats then follow those marks.
    MarkReportRisks(risk, criteria, clock.Today());
    QString error;
    if (format == u"csv") {
        error = WriteCsvReport(path, risk, flags);
    } else {
        AppSettings settings;
        // A problem with the settings file only warns; the report still goes ahead with the
        // settings as loaded.
        if (const QString warning = LoadSettingsFile(settings, SettingsFilePath()); !warning.isEmpty())
            Print(stderr, QStringLiteral("quorvane-cli: ") + TerminalText(warning) + u'\n');
        HtmlReportOptions report;
        report.Title = options.Value(QStringLiteral("--title")).value_or(QStringLiteral("Risk '") + risk.FullName() +
                                                                          u'\'');
        report.Criteria = criteria;
        report.Flags = flags;
        report.CurrencySymbol = settings.CurrencySymbol;
        // The decimal point comes from the system locale, not from the profile.
        report.DecimalPoint = QLocale().decimalPoint();
        report.GeneratedAt = clock.DateAndTime();
        error = WriteHtmlReport(path, risk, report);
    }
    if (!error.isEmpty())
        throw Failure{error};
    return 0;
}

int Import(const Options& options, const QString& appPath, Profile& profile)
{
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    const QString into = options.Required(QStringLiteral("--into"));
    const QString from = options.Required(QStringLiteral("--from"));
    LoadProfile(profile, ProfileArgument(options), appPath);
    Risk& target = SelectRisk(profile, into);
    // Selecting the top risk is refused: replacing its subrisks would replace the whole hierarchy.
    if (&target == &profile.RootRisk()) {
        throw Failure{QStringLiteral(
            "You cannot import a risk into the main risk. This would overwrite the entire risk hierarchy")};
    }
    LoadEnvironment environment;
    environment.AppPath = appPath;
    // Given the target, the file is loaded into that risk, whose subrisks are replaced with the
    // file's, instead of as a whole profile.
    const QString error = LoadProfileFile(profile, AbsolutePath(from), &target, environment);
    if (!error.isEmpty())
        throw Failure{error};
    // Saved whole under OUT, with the root renamed after OUT.
    SaveWholeProfile(profile, out, clock, appPath);
    return 0;
}

int Map(const Options& options, const QString& appPath, Profile& profile)
{
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    MapSettings settings;
    // Returns a usage message, empty on success, rather than throwing; the settings are filled in
    // when it is empty.
    const QString usage =
        ReadMapSettings(options.Value(QStringLiteral("--width")), options.Value(QStringLiteral("--depth")), settings);
    if (!usage.isEmpty())
        throw UsageError{usage};
    LoadProfile(profile, ProfileArgument(options), appPath);
    const Risk& risk = SelectRisk(profile, options.Value(QStringLiteral("--risk")));
    const QString error = WriteMapFile(AbsolutePath(out), risk, settings, clock.Today(), profile.CurrentProfileFile);
    if (!error.isEmpty())
        throw Failure{error};
    return 0;
}

int Rank(const Options& options, const QString& appPath, Profile& profile, Output& out)
{
    const FixedClock clock = MakeClock(options);
    std::optional<qsizetype> top;
    if (const auto text = options.Value(QStringLiteral("--top"))) {
        bool ok = false;
        // Read as a long long: "0", "-2" and "ten" are all refused.
        top = text->toLongLong(&ok);
        if (!ok || *top < 1)
            throw UsageError{QStringLiteral("--top needs a whole number above 0")};
    }
    LoadProfile(profile, ProfileArgument(options), appPath);
    ActionOptions actionOptions;
    actionOptions.within = &SelectRisk(profile, options.Value(QStringLiteral("--risk")));
    actionOptions.branches = options.Flag(QStringLiteral("--branches"));
    actionOptions.today = clock.Today();
    const RiskEvaluation evaluation(profile.RootRisk());
    std::vector<ActionRow> rows = RankActions(evaluation, actionOptions);
    // Keeps the first N rows in the order RankActions gave them; a --top larger than the row count
    // keeps all.
    if (top && qsizetype(rows.size()) > *top)
        rows.resize(size_t(*top));
    const OutputSink sink = [&out](QByteArrayView piece) { out.Write(piece); };
    options.Flag(QStringLiteral("--json")) ? WriteRankJson(rows, sink) : WriteRankTable(rows, sink);
    return 0;
}

// Exit 3 when anything is found, so a script can guard a shared profile.
int Check(const Options& options, const QString& appPath, Profile& profile, Output& out)
{
    const FixedClock clock = MakeClock(options);
    LoadProfile(profile, ProfileArgument(options), appPath);
    const RiskEvaluation evaluation(profile.RootRisk());
    // Each finding is written as CheckProfileHealth hands it over, so output starts before the
    // check ends.
    FindingsWriter writer(options.Flag(QStringLiteral("--json")), [&out](QByteArrayView piece) { out.Write(piece); });
    CheckProfileHealth(profile, evaluation, clock.Today(), [&writer](const Finding& finding) { writer.Add(finding); });
    writer.Finish();
    // Warnings count as much as problems here: any finding at all gives exit 3.
    return writer.Count() == 0 ? 0 : 3;
}

// Like grep: exit 3 when nothing matches, so a script can tell "none" from a failure.
int Find(const Options& options, const QString& appPath, Profile& profile, Output& out, std::FILE* err)
{
    // find has no valued options, so after "--" a TEXT beginning with "-" is positional and not an
    // unknown option.
    if (options.Positional().size() != 2)
        throw UsageError{QStringLiteral("give a PROFILE and the TEXT to find")};
    const QString& text = options.Positional()[1];
    if (text.isEmpty())
        throw UsageError{QStringLiteral("the TEXT to find is empty")};
    FindOptions findOptions;
    findOptions.matchCase = options.Flag(QStringLiteral("--case"));
    findOptions.searchTexts = options.Flag(QStringLiteral("--texts"));
    const bool json = options.Flag(QStringLiteral("--json"));
    // Names alone need no texts in memory; the file is still checked in full.
    LoadProfile(profile, options.Positional()[0], appPath, !findOptions.searchTexts);
    const RiskFinder finder(text, findOptions);
    // The matches come back in display order, and the output keeps that order.
    const std::vector<const Risk*> found = finder.FindAll(profile.RootRisk());
    // Written in pieces: the full names of a deep tree's risks are far more text than the tree.
    constexpr qsizetype kFlushAt = qsizetype(1) << 20;
    QByteArray bytes;
    const auto flush = [&](bool always) {
        if (always || bytes.size() >= kFlushAt) {
            out.Write(bytes);
            bytes.clear();
        }
    };
    if (json) {
        // The bits are tested in this fixed order, so a risk's field list always lists Name before
        // Nature and so on, whichever matched.
        static const std::pair<unsigned, const char*> kFields[] = {
            {FoundInName, "Name"},
            {FoundInNature, "Nature"},
            {FoundInRiskManagementNotes, "RiskManagementNotes"},
            {FoundInBudgetText, "BudgetText"},
            {FoundInActualText, "ActualText"},
            {FoundInReferences, "References"},
        };
        bytes.append('[');
        bool first = true;
        for (const Risk* risk : found) {
            bytes.append(first ? "\n{\"Risk\":" : ",\n{\"Risk\":");
            first = false;
            bytes.append(JsonString(risk->FullName()).toUtf8());
            bytes.append(",\"Fields\":[");
            const unsigned fields = finder.MatchedFields(*risk);
            bool firstField = true;
            for (const auto& [bit, name] : kFields) {
                if (!(fields & bit))
                    continue;
                bytes.append(firstField ? "\"" : ",\"").append(name).append('"');
                firstField = false;
            }
            bytes.append("]}");
            flush(false);
        }
        bytes.append("\n]\n");
    } else {
        for (const Risk* risk : found) {
            AppendTerminalUtf8(bytes, risk->FullName());
            bytes.append('\n');
            flush(false);
        }
    }
    // The last flush writes whatever is left, whatever its size.
    flush(true);
    if (!found.empty())
        return 0;
    // Standard output keeps only full names; the note is for a person.
    if (!json)
        Print(err, QStringLiteral("No risk matches '") + TerminalText(text) + QStringLiteral("'\n"));
    return 3;
}

// Exit 3 when the profiles differ, as `check` does when it finds anything.
int Diff(const Options& options, const QString& appPath, Profile& newProfile, Output& out)
{
    // The clock itself is not used; the call only makes a bad --today a usage error.
    MakeClock(options);
    if (options.Positional().size() != 2)
        throw UsageError{QStringLiteral("give the OLD and the NEW profile")};
    // git hands /dev/null for the missing side of an added or removed file: an empty profile.
    auto load = [&appPath](Profile& profile, const QString& path) {
        if (path == u"/dev/null")
            profile.Reset();
        else
            LoadProfile(profile, path, appPath);
    };
    Profile oldProfile;
    load(oldProfile, options.Positional()[0]);
    // The new side loads into the caller's profile; the old side lives only in this call.
    load(newProfile, options.Positional()[1]);
    const bool equal = WriteDiff(oldProfile, newProfile, options.Flag(QStringLiteral("--json")),
                                 [&out](const QString& text) { out.WriteText(text); });
    return equal ? 0 : 3;
}

// Written whatever the conflicts: OUT is always a whole profile (ours where the sides disagree).
int Merge(const Options& options, const QString& appPath, Profile& ours, std::FILE* err)
{
    const FixedClock clock = MakeClock(options);
    const QString out = options.Required(QStringLiteral("-o"));
    if (options.Positional().size() != 3)
        throw UsageError{QStringLiteral("give the BASE, OURS and THEIRS profiles")};
    Profile base;
    Profile theirs;
    LoadProfile(base, options.Positional()[0], appPath);
    LoadProfile(ours, options.Positional()[1], appPath);
    LoadProfile(theirs, options.Positional()[2], appPath);
    // Conflicts name the risks as the merged file will.
    ours.RenameRootRisk(FileNameOfPath(AbsolutePath(out)));
    const std::vector<MergeConflict> conflicts = MergeProfiles(base, ours, theirs);
    // Saved before conflicts are printed, so a failed save throws and no conflict is listed.
    SaveWholeProfile(ours, out, clock, appPath);
    for (const MergeConflict& conflict : conflicts)
        Print(err, QStringLiteral("quorvane-cli: ") + ConflictText(conflict) + u'\n');
    // Exit 1 means conflicts but a written file; a load or save failure also gives 1, through
    // Failure.
    return conflicts.empty() ? 0 : 1;
}

} // namespace

namespace {

int RunCommand(const QStringList& arguments, const QString& appPath, Profile& profile, Output& out, std::FILE* err)
{
    // value(0) gives an empty command for an empty argument list, caught below as "no command
    // given".
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    // Commands that save take both clock options; commands that only read take --today alone, and
    // --time there is an unknown option.
    const QStringList clockOptions = {QStringLiteral("--today"), QStringLiteral("--time")};
    try {
        if (command == u"--help" || command == u"-h" || command == u"help") {
            out.WriteText(kUsage);
            return 0;
        }
        if (command == u"--version") {
            out.WriteText(QStringLiteral("Quorvane 2.0, Build 76\nquorvane-cli %1\n").arg(QStringLiteral(QRV_VERSION)));
            return 0;
        }
        if (command == u"set-master-password") {
            if (!rest.isEmpty())
                throw UsageError{QStringLiteral("set-master-password takes no arguments")};
            // The raw stream is handed over, so these writes bypass Output's per-write check; the
            // final flush and ferror in RunCli still see a failure on it.
            return SetMasterPassword(stdin, out.Stream(), err);
        }
        if (command == u"show")
            return Show(Options(rest, clockOptions, {QStringLiteral("--json")}), appPath, profile, out);
        if (command == u"save")
            return Save(Options(rest, clockOptions + QStringList{QStringLiteral("-o")}, {}), appPath, profile);
        if (command == u"export") {
            return Export(Options(rest,
                                  clockOptions + QStringList{QStringLiteral("-o"), QStringLiteral("--risk"),
                                                             QStringLiteral("--exclude")},
                                  {}),
                          appPath, profile);
        }
        if (command == u"import") {
            return Import(Options(rest,
                                  clockOptions + QStringList{QStringLiteral("-o"), QStringLiteral("--into"),
                                                             QStringLiteral("--from")},
                                  {}),
                          appPath, profile);
        }
        if (command == u"rank") {
            return Rank(Options(rest, {QStringLiteral("--today"), QStringLiteral("--risk"), QStringLiteral("--top")},
                                {QStringLiteral("--branches"), QStringLiteral("--json")}),
                        appPath, profile, out);
        }
        if (command == u"map") {
            return Map(Options(rest,
                               {QStringLiteral("--today"), QStringLiteral("-o"), QStringLiteral("--risk"),
                                QStringLiteral("--depth"), QStringLiteral("--width")},
                               {}),
                       appPath, profile);
        }
        if (command == u"check")
            return Check(Options(rest, {QStringLiteral("--today")}, {QStringLiteral("--json")}), appPath, profile, out);
        if (command == u"find") {
            return Find(Options(rest, {},
                                {QStringLiteral("--texts"), QStringLiteral("--case"), QStringLiteral("--json")}),
                        appPath, profile, out, err);
        }
        if (command == u"diff")
            return Diff(Options(rest, {QStringLiteral("--today")}, {QStringLiteral("--json")}), appPath, profile, out);
        if (command == u"merge")
            return Merge(Options(rest, clockOptions + QStringList{QStringLiteral("-o")}, {}), appPath, profile, err);
        if (command == u"history") {
            const Options options(rest, {QStringLiteral("--today"), QStringLiteral("--risk")}, {QStringLiteral("--json")});
            // Only validates --today for a usage error; the result is not used.
            MakeClock(options);
            const QString error =
                RunHistory(ProfileArgument(options), options.Value(QStringLiteral("--risk")),
                           options.Flag(QStringLiteral("--json")), appPath, [&out](const QString& text) { out.WriteText(text); },
                           err);
            if (!error.isEmpty())
                throw Failure{error};
            return 0;
        }
        if (command == u"report") {
            return Report(Options(rest,
                                  clockOptions + QStringList{QStringLiteral("-o"), QStringLiteral("--format"),
                                                             QStringLiteral("--risk"), QStringLiteral("--depth"),
                                                             QStringLiteral("--exclude"), QStringLiteral("--manager1"),
                                                             QStringLiteral("--manager2"), QStringLiteral("--compare"),
                                                             QStringLiteral("--percent"), QStringLiteral("--date"),
                                                             QStringLiteral("--title")},
                                  {}),
                          appPath, profile);
        }
        // Options are not parsed for an unknown command, so the usage text follows.
        throw UsageError{command.isEmpty() ? QStringLiteral("no command given")
                                           : QStringLiteral("unknown command %1").arg(command)};
    } catch (const UsageError& error) {
        Print(err, QStringLiteral("quorvane-cli: ") + TerminalText(error.text) + QStringLiteral("\n\n") + kUsage);
        return 2;
    } catch (const std::bad_alloc&) {
        Print(err, QStringLiteral("quorvane-cli: Error: Out of memory\n"));
        return 1;
    } catch (const Failure& failure) {
        // A message box breaks its lines at a carriage return; a terminal wants a line feed. Any
        // other control character (from a name or a value of the file) is shown, not obeyed.
        Print(err, QStringLiteral("quorvane-cli: ") + TerminalMessage(failure.message) + u'\n');
        return 1;
    }
}

} // namespace

int RunCli(const QStringList& arguments, const QString& appPath, Profile& profile, std::FILE* out, std::FILE* err)
{
    Output output(out);
    // Output::Finish runs whatever the command returned, so a failed write turns even exit 0 or 3
    // into 1, and the system's message goes to standard error.
    int status = RunCommand(arguments, appPath, profile, output, err);
    if (const QString error = output.Finish(); !error.isEmpty()) {
        Print(err, QStringLiteral("quorvane-cli: ") + error + u'\n');
        status = 1;
    }
    return status;
}

} // namespace qrv
