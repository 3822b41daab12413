#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(QRV_TEST_DATA "/cli");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run Cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QRV_CLI_PATH), arguments);
    process.waitForFinished(60000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Fixture(const QString& name)
{
    return kData + u'/' + name;
}

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void showListsNamesAndValues();
    void showJsonHoldsEveryField();
    void saveActsAsSaveAs();
    void exportWritesBranchWithChosenProperties();
    void importReplacesSubrisks();
    void failures_data();
    void failures();
    void failureLeavesExistingOutputAlone();
};

void TestCli::helpAndVersion()
{
    const Run help = Cli({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains(QStringLiteral("show PROFILE")));
    const Run version = Cli({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith(QStringLiteral("Quorvane 2.0, Build 76\n")));
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")),
                                                   QStringLiteral("--colour")};
    QTest::newRow("missing output") << QStringList{QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv"))};
    QTest::newRow("bad date") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")),
                                             QStringLiteral("--today"), QStringLiteral("1/1/99")};
    QTest::newRow("bad time") << QStringList{QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")),
                                             QStringLiteral("-o"), QStringLiteral("x.qrv"), QStringLiteral("--time"),
                                             QStringLiteral("25:00:00")};
    QTest::newRow("bad exclude list") << QStringList{QStringLiteral("export"), Fixture(QStringLiteral("Corporate.qrv")),
                                                     QStringLiteral("--exclude"), QStringLiteral("3,13"),
                                                     QStringLiteral("-o"), QStringLiteral("x.qrv")};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.startsWith(QStringLiteral("quorvane-cli: ")));
    QVERIFY(run.err.contains(QStringLiteral("Usage:")));
}

void TestCli::showListsNamesAndValues()
{
    const Run run = Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv"))});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("Corporate, Risk 16%\n"
                                     "  Suppliers, Risk 33%\n"
                                     "    Power, Risk 100%\n"
                                     "    Water, Risk 0%\n"
                                     "  Payroll, Risk 0%\n"));
}

void TestCli::showJsonHoldsEveryField()
{
    const Run run = Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--json"),
                         QStringLiteral("--today"), QStringLiteral("15/03/1999")});
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document[u"file"].toString(), QFileInfo(Fixture(QStringLiteral("Corporate.qrv"))).absoluteFilePath());

    const QJsonObject jane = document[u"employees"].toArray().at(0).toObject();
    QCOMPARE(jane[u"Name"].toString(), QStringLiteral("Jane Doe"));
    QCOMPARE(jane[u"Notes"].toString(), QStringLiteral("Year 2000 co-ordinator\r\nRoom 12"));

    const QJsonObject root = document[u"root"].toObject();
    QCOMPARE(root[u"Name"].toString(), QStringLiteral("Corporate"));
    QCOMPARE(root[u"Manager1"].toString(), QStringLiteral("Jane Doe"));
    QCOMPARE(root[u"RiskValue"].toInt(), 16);
    QCOMPARE(root[u"WeightPercentage"].toInt(), 100);
    QCOMPARE(root[u"Budget"].toDouble(), 2600.0);
    QCOMPARE(root[u"Actual"].toDouble(), 1384.5);
    QCOMPARE(root[u"AmountLeft"].toDouble(), 1215.5);
    QCOMPARE(root[u"IsOverdue"].toBool(), false); // due in September

    const QJsonObject suppliers = root[u"Subrisks"].toArray().at(0).toObject();
    QCOMPARE(suppliers[u"FullName"].toString(), QStringLiteral("Corporate \\ Suppliers"));
    QCOMPARE(suppliers[u"ContributoryRisk"].toInt(), 100);
    QCOMPARE(suppliers[u"WeightPercentage"].toInt(), 50);
    QCOMPARE(suppliers[u"IsOverdue"].toBool(), true); // 33% above 10%, due 1 March
    QCOMPARE(suppliers[u"Manager2"].toString(), QStringLiteral("Jane Doe"));

    const QJsonArray leaves = suppliers[u"Subrisks"].toArray();
    const QJsonObject power = leaves.at(0).toObject();
    QVERIFY(power[u"Weight"].isDouble());
    QCOMPARE(power[u"BudgetValue"].toDouble(), 2500.0);
    QCOMPARE(power[u"ActualValue"].toDouble(), 1234.5);
    QCOMPARE(power[u"Is100PerCentRisk"].toBool(), true);
    const QJsonObject reference = power[u"References"].toArray().at(0).toObject();
    QCOMPARE(reference[u"Name"].toString(), QStringLiteral("http://www.example.com/power"));
    QCOMPARE(reference[u"IsURL"].toBool(), true);
    QCOMPARE(leaves.at(1).toObject()[u"WeightPercentage"].toInt(), 66);
    QCOMPARE(leaves.at(1).toObject()[u"AmountLeft"].toDouble(), -50.0);

    const QJsonObject payroll = root[u"Subrisks"].toArray().at(1).toObject();
    const QString appPath = QFileInfo(QStringLiteral(QRV_CLI_PATH)).absolutePath();
    QCOMPARE(payroll[u"References"].toArray().at(0).toObject()[u"Name"].toString(),
             appPath + QStringLiteral("/Docs/payroll.doc"));
    QCOMPARE(payroll[u"Subrisks"].toArray().size(), 0);
}

void TestCli::saveActsAsSaveAs()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("Group Copy.qrv"));
    const Run run = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("-o"), out,
                         QStringLiteral("--today"), QStringLiteral("02/01/1999"), QStringLiteral("--time"),
                         QStringLiteral("08:07:06")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    const QStringList lines = FileLines(out);
    QCOMPARE(lines.value(4), QStringLiteral("#  '") + QFileInfo(out).absoluteFilePath() + u'\'');
    QCOMPARE(lines.value(5), QStringLiteral("#  Last updated at 08:07:06 on 1999/01/02"));
    QVERIFY(lines.contains(QStringLiteral("Risk=Group Copy")));
    QVERIFY(lines.contains(QStringLiteral("\tEmployee=Jane Doe")));
    QVERIFY(lines.contains(QStringLiteral("\t\tNotes=Room 12")));
    // The copy reads back to the same tree.
    const Run again = Cli({QStringLiteral("show"), out});
    QCOMPARE(again.out.section(u'\n', 1), Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv"))})
                                              .out.section(u'\n', 1));
}

void TestCli::exportWritesBranchWithChosenProperties()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("branch.qrv"));
    const Run run = Cli({QStringLiteral("export"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--risk"),
                         QStringLiteral("Corporate \\ Suppliers"), QStringLiteral("--exclude"), QStringLiteral("0,6"),
                         QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QStringList lines = FileLines(out);
    QCOMPARE(lines.value(4),
             QStringLiteral("#  '") + QFileInfo(Fixture(QStringLiteral("Corporate.qrv"))).absoluteFilePath() + u'\'');
    QCOMPARE(lines.value(9), QStringLiteral("Risk=Suppliers"));
    QVERIFY(!lines.contains(QStringLiteral("EmployeeDefinitions=")));
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(QStringLiteral("Nature=")) && !line.contains(QStringLiteral("BudgetValue=")) &&
                     !line.contains(QStringLiteral("Manager")),
                 qPrintable(line));
    }
    QVERIFY(lines.contains(QStringLiteral("\t\tBudgetText=Generator")));
    QVERIFY(lines.contains(QStringLiteral("\t\tReferenceURL=http://www.example.com/power")));
    QCOMPARE(lines.count(QStringLiteral("\t\tIs100PerCentRisk=True")) + lines.count(QStringLiteral("\t\tIs100PerCentRisk=False")), 2);
}

void TestCli::importReplacesSubrisks()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("merged.qrv"));
    const Run run = Cli({QStringLiteral("import"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--into"),
                         QStringLiteral("Corporate \\ Suppliers"), QStringLiteral("--from"),
                         Fixture(QStringLiteral("Branch.qrv")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    QCOMPARE(Cli({QStringLiteral("show"), out}).out, QStringLiteral("merged, Risk 12%\n"
                                                                   "  Suppliers, Risk 25%\n"
                                                                   "    Imported One, Risk 0%\n"
                                                                   "    Imported Two, Risk 100%\n"
                                                                   "  Payroll, Risk 0%\n"));
    const QStringList lines = FileLines(out);
    QVERIFY(!lines.contains(QStringLiteral("\t\t\tManager1=Jane Doe")));    // managers of the file are dropped
    QVERIFY(lines.contains(QStringLiteral("\t\tManager2=Jane Doe")));       // the receiving risk keeps its own
    QCOMPARE(lines.count(QStringLiteral("\tEmployee=Jane Doe")), 1);        // staff unchanged
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString corporate = Fixture(QStringLiteral("Corporate.qrv"));
    const QString missing = QFileInfo(Fixture(QStringLiteral("Missing.qrv"))).absoluteFilePath();
    QTest::newRow("missing profile") << QStringList{QStringLiteral("show"), missing}
                                     << QStringLiteral("quorvane-cli: Error 53: Could not open file '") + missing +
                                            QStringLiteral("'.\nFile not found\n");
    QTest::newRow("truncated staff") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Truncated Staff.qrv"))}
                                     << QStringLiteral("quorvane-cli: Error: The risk profile could not be opened due "
                                                       "to an unexpected end of file\n");
    QTest::newRow("no such risk") << QStringList{QStringLiteral("export"), corporate, QStringLiteral("--risk"),
                                                 QStringLiteral("Corporate \\ Nothing"), QStringLiteral("-o"),
                                                 QStringLiteral("unused.qrv")}
                                  << QStringLiteral("quorvane-cli: No risk is selected\n");
    QTest::newRow("import into top") << QStringList{QStringLiteral("import"), corporate, QStringLiteral("--into"),
                                                    QStringLiteral("Corporate"), QStringLiteral("--from"), corporate,
                                                    QStringLiteral("-o"), QStringLiteral("unused.qrv")}
                                     << QStringLiteral("quorvane-cli: You cannot import a risk into the main risk. "
                                                       "This would overwrite the entire risk hierarchy\n");
}

void TestCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, message);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("unused.qrv")));
}

void TestCli::failureLeavesExistingOutputAlone()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("keep.qrv"));
    {
        QFile file(out);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const Run run = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Truncated Staff.qrv")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 1);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1); // no temporary left behind

    const QString unwritable = folder.filePath(QStringLiteral("no/such/folder/out.qrv"));
    const Run write = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("-o"), unwritable});
    QCOMPARE(write.status, 1);
    QVERIFY(write.err.startsWith(QStringLiteral("quorvane-cli: Error 76: Could not open file '") + unwritable +
                                 QStringLiteral("'.\n")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
