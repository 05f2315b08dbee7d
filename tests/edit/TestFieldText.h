/*
 * Declares Qt Test slots, where each _data slot supplies rows.
 */
#pragma once

#include <QObject>

class TestFieldText : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void oneLine_data();
    void oneLine();
};
