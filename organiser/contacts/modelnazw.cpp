/*
 * Shows the trimmed name from each contact line as a flat list, decoding it from CP1250 each time
 * it is asked for. Odswiez resets the model after the lines change.
 */
#include "modelnazw.h"

#include "cp1250.h"

int ModelNazw::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : dane_.Count(); }

QVariant ModelNazw::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= dane_.Count()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return plat::fromCp1250(dane_.Nazwa(index.row()));
}

void ModelNazw::Odswiez() {
    beginResetModel();
    endResetModel();
}
