#pragma once

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <functional>

// Eliminate Risk / Reinstate Risk, wherever they are shown: arrows move the focus between them
// and press nothing; a prompt cancelled leaves both in the Tab order; Space and Enter press.
// `present` reads the risk's state. The risk starts present (Reinstate pressed).
inline void CheckCommandPair(QWidget* window, ScriptedPrompts& prompts, const std::function<bool()>& present)
{
    auto* eliminate = window->findChild<QPushButton*>(QStringLiteral("optIs100PerCentRisk(1)"));
    auto* reinstate = window->findChild<QPushButton*>(QStringLiteral("optIs100PerCentRisk(2)"));
    QVERIFY(eliminate && reinstate);
    QVERIFY(present() && reinstate->isChecked() && !eliminate->isChecked());
    QApplication::setActiveWindow(window);
    reinstate->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), reinstate);

    // Arrows: the focus moves, nothing is asked, nothing changes.
    const auto arrows = {std::pair{reinstate, Qt::Key_Up}, std::pair{eliminate, Qt::Key_Down},
                         std::pair{reinstate, Qt::Key_Left}, std::pair{eliminate, Qt::Key_Right}};
    for (const auto& [from, key] : arrows) {
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, key);
        QCOMPARE(QApplication::focusWidget(), from == reinstate ? eliminate : reinstate);
    }
    QVERIFY(prompts.Questions.isEmpty());
    QVERIFY(present() && reinstate->isChecked() && !eliminate->isChecked());

    // Space on Eliminate asks; cancelled, both buttons stay Tab stops in both directions.
    eliminate->setFocus(Qt::TabFocusReason);
    prompts.InputAnswers = {QString()};
    QTest::keyClick(eliminate, Qt::Key_Space);
    QCOMPARE(prompts.Questions.size(), 1);
    QVERIFY(present() && reinstate->isChecked() && !eliminate->isChecked());
    for (QPushButton* button : {eliminate, reinstate})
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    eliminate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), reinstate);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), eliminate);

    // Enter presses: the risk is eliminated and the window stays open.
    prompts.InputAnswers = {QStringLiteral("Gone")};
    QTest::keyClick(eliminate, Qt::Key_Return);
    QCOMPARE(prompts.Questions.size(), 2);
    QVERIFY(!present() && eliminate->isChecked() && !reinstate->isChecked());
    QVERIFY(window->isVisible());
    // Pressing the pressed one again asks nothing and keeps it pressed.
    QTest::keyClick(eliminate, Qt::Key_Space);
    QCOMPARE(prompts.Questions.size(), 2);
    QVERIFY(!present() && eliminate->isChecked());
}
