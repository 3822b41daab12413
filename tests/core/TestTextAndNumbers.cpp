#include <QtTest>

class TestTextAndNumbers : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestTextAndNumbers)
#include "TestTextAndNumbers.moc"
