/*
 * Tests a text search over a profile's risk tree. The search steps forwards or backwards through
 * display (pre-order) order from an optional current risk, wraps at either end and reports that,
 * matches with or without case, and can also look in a risk's texts. BuildTree rebuilds the same
 * small tree for each test, and Named turns the names in the data rows into risks. The last
 * data-driven test checks search texts longer than 32 characters against QString::contains, once
 * with case matching and once without.
 */
#include "analysis/RiskFinder.h"
#include "model/Profile.h"

#include <QtTest>

using namespace qrv;

namespace {

// Top
//   Alpha        definition "Two-digit YEARS"
//     Alpha1
//     beta-alpha
//   Beta         notes "check alpha"
//     Gamma      budget text "ALPHA order", actual text "paid"
//   Delta        reference "http://x/alpha"
//   Ärger
void BuildTree(Profile& profile)
{
    // Reset comes first so the profile holds only this tree. The expected hits and wrap flags in
    // findNext_data depend on its exact shape and order: Top, Alpha, Alpha1, beta-alpha, Beta,
    // Gamma, Delta, Ärger.
    profile.Reset();
    Risk& top = profile.RootRisk();
    top.Name() = QStringLiteral("Top");
    Risk& alpha = profile.CreateRisk(QStringLiteral("Alpha"), top);
    // The definition holds a CRLF between the two words. The row "texts: not a line break" relies
    // on this, since "digit years" with a space must not match across the break.
    alpha.Nature() = QStringLiteral("Two-digit\r\nYEARS");
    profile.CreateRisk(QStringLiteral("Alpha1"), alpha);
    profile.CreateRisk(QStringLiteral("beta-alpha"), alpha);
    Risk& beta = profile.CreateRisk(QStringLiteral("Beta"), top);
    beta.RiskManagementNotes() = QStringLiteral("check alpha");
    Risk& gamma = profile.CreateRisk(QStringLiteral("Gamma"), beta);
    gamma.BudgetText() = QStringLiteral("ALPHA order");
    gamma.ActualText() = QStringLiteral("paid");
    // Delta's only "alpha" is in its reference, so findAllInDisplayOrder can check
    // FoundInReferences on its own.
    profile.CreateRisk(QStringLiteral("Delta"), top).References() = {Reference{QStringLiteral("http://x/alpha"), true}};
    // A capital beyond ASCII, so the "folded capitals" rows can test case folding of Ä and ä.
    profile.CreateRisk(QStringLiteral("Ärger"), top);
}

// The walk visits every risk, so the !found guard keeps the first risk in display order with
// exactly this name; it returns nullptr if no risk has it.
Risk* Named(Profile& profile, const QString& name)
{
    Risk* found = nullptr;
    ForEachPreOrderMutable(profile.RootRisk(), [&](Risk& risk) {
        if (!found && risk.Name() == name)
            found = &risk;
    });
    return found;
}

} // namespace

class TestRiskFinder : public QObject {
    Q_OBJECT
private slots:
    void findNext_data();
    void findNext();
    void findAllInDisplayOrder();
    void longTextsFoundAsContainsFindsThem_data();
    void longTextsFoundAsContainsFindsThem();
};

// includeFrom lets the start risk itself be the hit, as when typing extends the search text.
// wrapped tells whether the search ran past the end of the display order, or past its start when
// going backwards, and began again at the other end.
void TestRiskFinder::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("texts");
    QTest::addColumn<QString>("from"); // empty: none
    QTest::addColumn<bool>("forwards");
    QTest::addColumn<bool>("includeFrom");
    QTest::addColumn<QString>("found"); // empty: none
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("name, any capitals") << "alpha" << false << false << "Top" << true << false << "Alpha" << false;
    QTest::newRow("next after a match") << "alpha" << false << false << "Alpha" << true << false << "Alpha1" << false;
    QTest::newRow("into a subtree, in display order")
        << "alpha" << false << false << "Alpha1" << true << false << "beta-alpha" << false;
    // Without texts, Beta, Gamma, Delta and Ärger don't match by name, so the search runs off the
    // end, restarts at Top and hits Alpha with wrapped true.
    QTest::newRow("names only: wraps past the texts")
        << "alpha" << false << false << "beta-alpha" << true << false << "Alpha" << true;
    QTest::newRow("texts: the notes") << "alpha" << false << true << "beta-alpha" << true << false << "Beta" << false;
    QTest::newRow("texts: the budget text") << "alpha" << false << true << "Beta" << true << false << "Gamma" << false;
    QTest::newRow("texts: a reference") << "alpha" << false << true << "Gamma" << true << false << "Delta" << false;
    QTest::newRow("texts: the definition") << "years" << false << true << "Top" << true << false << "Alpha" << false;
    QTest::newRow("texts: the actual text") << "PAID" << false << true << "" << true << false << "Gamma" << false;
    QTest::newRow("texts: not a line break") << "digit years" << false << true << "" << true << false << "" << false;
    QTest::newRow("match case") << "Alpha" << true << false << "Alpha1" << true << false << "Alpha" << true;
    QTest::newRow("match case, texts") << "ALPHA" << true << true << "Top" << true << false << "Gamma" << false;
    QTest::newRow("folded capitals") << "äRGER" << false << false << "Top" << true << false << "Ärger" << false;
    // With matchCase, "äRGER" differs in case from "Ärger" and no other name matches, so there is
    // no hit and no wrap.
    QTest::newRow("folded capitals, match case") << "äRGER" << true << false << "Top" << true << false << "" << false;
    QTest::newRow("backwards") << "alpha" << false << false << "Alpha1" << false << false << "Alpha" << false;
    QTest::newRow("backwards over a branch")
        << "alpha" << false << false << "Delta" << false << false << "beta-alpha" << false;
    QTest::newRow("backwards, wraps to the last")
        << "alpha" << false << false << "Alpha" << false << false << "beta-alpha" << true;
    QTest::newRow("backwards, texts, wraps") << "alpha" << false << true << "Top" << false << false << "Delta" << true;
    // Backwards from no risk starts at the last one. Ärger holds no plain 'a', so Delta is the
    // hit, and starting from none does not count as wrapping.
    QTest::newRow("backwards from none") << "a" << false << false << "" << false << false << "Delta" << false;
    // Top has no 'a', so the first hit forwards is Alpha.
    QTest::newRow("from none: the first") << "a" << false << false << "" << true << false << "Alpha" << false;
    QTest::newRow("typing keeps the current match")
        << "alph" << false << false << "Alpha" << true << true << "Alpha" << false;
    QTest::newRow("typing moves past a current risk that no longer matches")
        << "alpha1" << false << false << "Alpha" << true << true << "Alpha1" << false;
    // With includeFrom false, the only match is reached again only after a full loop round the
    // tree, so wrapped is true.
    QTest::newRow("the one match is the current risk") << "gamma" << false << false << "Gamma" << true << false
                                                       << "Gamma" << true;
    QTest::newRow("the one match, backwards") << "gamma" << false << false << "Gamma" << false << false << "Gamma"
                                              << true;
    // Top comes first in display order, so forwards from Delta it is reached only by wrapping.
    QTest::newRow("the top risk") << "top" << false << false << "Delta" << true << false << "Top" << true;
    QTest::newRow("no match") << "zzz" << false << true << "Beta" << true << false << "" << false;
    QTest::newRow("HTML-looking text") << "<b>" << false << true << "" << true << false << "" << false;
}

void TestRiskFinder::findNext()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, texts);
    QFETCH(QString, from);
    QFETCH(bool, forwards);
    QFETCH(bool, includeFrom);
    QFETCH(QString, found);
    QFETCH(bool, wrapped);
    Profile profile;
    BuildTree(profile);
    FindOptions options;
    options.matchCase = matchCase;
    options.searchTexts = texts;
    const RiskFinder finder(text, options);
    // An empty from means searching with no current risk. The QCOMPARE after it catches a row
    // naming a risk that BuildTree doesn't create, which would otherwise quietly become a search
    // from none.
    const Risk* start = from.isEmpty() ? nullptr : Named(profile, from);
    QCOMPARE(start == nullptr, from.isEmpty());
    const RiskFinder::Hit hit = finder.FindNext(profile.RootRisk(), start, forwards, includeFrom);
    QCOMPARE(hit.risk ? hit.risk->Name() : QString(), found);
    QCOMPARE(hit.wrapped, wrapped);
}

void TestRiskFinder::findAllInDisplayOrder()
{
    Profile profile;
    BuildTree(profile);
    FindOptions options;
    options.searchTexts = true;
    const RiskFinder finder(QStringLiteral("alpha"), options);
    QStringList names;
    // FindAll lists matches in display order. With searchTexts, Beta, Gamma and Delta join by
    // their notes, budget text and reference, while Top matches nowhere.
    for (const Risk* risk : finder.FindAll(profile.RootRisk()))
        names << risk->Name();
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha1"), QStringLiteral("beta-alpha"),
                                 QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")}));
    // Gamma's name and actual text lack "alpha", so only the budget-text flag is set.
    QCOMPARE(finder.MatchedFields(*Named(profile, QStringLiteral("Gamma"))), unsigned(FoundInBudgetText));
    QCOMPARE(finder.MatchedFields(*Named(profile, QStringLiteral("Delta"))), unsigned(FoundInReferences));
    QCOMPARE(finder.MatchedFields(*Named(profile, QStringLiteral("Top"))), 0u);
    // Without texts only names count.
    QCOMPARE(RiskFinder(QStringLiteral("alpha"), FindOptions{}).FindAll(profile.RootRisk()).size(), size_t(3));
}

void TestRiskFinder::longTextsFoundAsContainsFindsThem_data()
{
    // A search text longer than 32 characters is looked for in linear time: the answers must be
    // those of QString::contains.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Forty letters, so every search text built from this passes the length check in the test and
    // uses the long-text matcher.
    const QString as(40, u'a');
    // The 'b' sits at the very end, so the match is found only at the last possible place after
    // thousands of partial matches of the run of a's.
    QTest::newRow("repeated letters, found at the end") << QString(5000, u'a') + u'b' << as + u'b';
    QTest::newRow("repeated letters, absent") << QString(5000, u'a') << as + u'b';
    // A partial match of the repeating "ab" fails where the name has 'b' and the text has 'c'. The
    // matcher must then resume within characters it has already read, not after them, to find the
    // later full match.
    QTest::newRow("border inside the text") << QStringLiteral("xabababababababababababababababababababababacz")
                                            << QStringLiteral("abababababababababababababababababababac");
    QTest::newRow("capitals") << QStringLiteral("Year 2000: ") + QStringLiteral("THE MILLENNIUM BUG IN EVERY CHIP") + u'!'
                              << QStringLiteral("the millennium bug in every chip!");
    QTest::newRow("folding beyond ASCII") << QStringLiteral("Straße ÄRGER und ärger ΣΊΣΥΦΟΣ ") + as
                                          << QStringLiteral("ärger und ärger σίσυφοσ ") + as;
    // U+10400 and U+10428 are one letter in capital and small form (Deseret), as surrogate pairs.
    QTest::newRow("surrogate pairs") << QStringLiteral("x\U00010400\U00010401") + as
                                     << QStringLiteral("\U00010428\U00010429") + as;
    // A text longer than the name can never be found; both the long and the short matcher must say
    // false.
    QTest::newRow("text longer than the name") << as << as + u'a';
}

void TestRiskFinder::longTextsFoundAsContainsFindsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QVERIFY(text.size() > 32);
    // Only the name is set, and the expected answers come from name.contains alone.
    Risk risk(QStringLiteral("Key1"), name);
    for (const bool matchCase : {true, false}) {
        FindOptions options;
        options.matchCase = matchCase;
        const bool expected = name.contains(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        // The long-text matcher must give exactly QString::contains's answer, with case matching
        // and without.
        QCOMPARE(RiskFinder(text, options).Matches(risk), expected);
        // The short-text matcher agrees on every piece of the text.
        QCOMPARE(RiskFinder(text.right(32), options).Matches(risk),
                 name.contains(text.right(32), matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
    }
    // Some rows must find it, or the test says nothing.
    if (QString::fromLatin1(QTest::currentDataTag()).contains(u"found"))
        QVERIFY(name.contains(text));
}

QTEST_GUILESS_MAIN(TestRiskFinder)
#include "TestRiskFinder.moc"
