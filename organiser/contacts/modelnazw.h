#pragma once
#include "dane_kontaktow.h"

#include <QAbstractListModel>

// The names of the records, read from the lines when shown.
class ModelNazw : public QAbstractListModel {
public:
    ModelNazw(const DaneKontaktow& dane, QObject* parent) : QAbstractListModel(parent), dane_(dane) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void Odswiez();

private:
    const DaneKontaktow& dane_;
};
