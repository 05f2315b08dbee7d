/*
 * Runs three test classes in turn under one QApplication, with QStandardPaths in test mode, and
 * ORs their results so that any failure gives a non-zero exit code.
 */
#include "TestFieldText.h"
#include "TestRecipeEdit.h"
#include "TestRecipeSheet.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    int status = 0;
    {
        TestFieldText t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestRecipeEdit t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestRecipeSheet t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
