#pragma once
// A cached dataset of the data modules as a report connection: the report
// walks the dataset's own cursor and reads its fields by column name.

#include "report/reportdata.h"

#include <utility>
#include <vector>

namespace velix {

class ClientDataSet;
class Field;

class DataSetConnection final : public report::ReportDataConnection {
public:
    explicit DataSetConnection(ClientDataSet &dataSet) : m_dataSet(dataSet) {}

    ClientDataSet &dataSet() const { return m_dataSet; }

    QStringList fieldNames() const override;
    /// A closed dataset reads as one without rows.
    void first() override;
    void next() override;
    bool eof() const override;
    /// Dates as QDate, timestamps as QDateTime, integers as int, everything
    /// else as the field's text; null fields and unknown names as null.
    QVariant value(const QString &field) const override;

private:
    Field *field(const QString &name) const;

    ClientDataSet &m_dataSet;
    /// The fields read so far by the names' strings: a report names each
    /// field with one string of its definition, for every row. A dataset
    /// keeps its fields for its lifetime.
    mutable std::vector<std::pair<QString, Field *>> m_read;
};

} // namespace velix
