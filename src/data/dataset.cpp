/*
 * Holds a table's rows in memory for browsing and editing, and sends the edits back to the
 * database. ClientDataSet fetches rows through its SQLDataSet's connection and keeps each as a
 * Record: current values, values as last read or applied, and a status. A cursor, bof/eof flags
 * and an edit buffer drive navigation and the Edit and Insert states. Each changed row is also
 * listed in a pending log, oldest first, which applyUpdates turns into INSERT, UPDATE and DELETE
 * statements in one transaction. Field reads and writes go through the dataset's current value,
 * converted to and from the column's declared type. refresh only marks the rows stale, and the
 * next read re-fetches them.
 */
#include "data/dataset.h"
#include "data/blocos.h"
#include "data/columnvalue.h"
#include "data/convert.h"
#include "data/firebird.h"
#include "platform/cp1252.h"
#include "platform/errors.h"

#include <QHash>

#include <algorithm>

#include <optional>

namespace velix {

// Stores the connection's address, so the connection must outlive this statement.
SQLDataSet::SQLDataSet(const QString &name, SQLConnection &connection, const QString &commandText)
    : m_name(name), m_connection(&connection), m_commandText(commandText)
{
}

// ---- records and change log ------------------------------------------------

struct ClientDataSet::Record {
    // Unmodified rows match the database, and Inserted ones exist only here. Modified rows differ
    // from original. Deleted rows wait in Impl::deleted until they are applied.
    enum class Status { Unmodified, Inserted, Modified, Deleted };
    std::vector<Value> values;
    std::vector<Value> original;   ///< as read or last applied; empty for a new row
    Status status = Status::Unmodified;
};

struct ClientDataSet::Impl {
    // rows and deleted own the records; pending only points into them. A record must leave pending
    // before it is destroyed, as deleteRecord does for an unsent new row.
    std::vector<std::unique_ptr<Record>> rows;
    std::vector<std::unique_ptr<Record>> deleted;   ///< pending deletions
    std::vector<Record *> pending;                  ///< pending changes, oldest first
    int cursor = -1;                                ///< index into rows; -1 when empty
    bool eof = true;
    bool bof = true;
    std::vector<Value> buffer;                      ///< edit buffer in Edit and Insert state
    // The index a new row takes on post; recNo reports it as insertPos + 1 during Insert.
    int insertPos = 0;
    // Set by refresh. The next read re-fetches the rows and puts the cursor back on refreshRecNo,
    // clamped to the new row count.
    bool refreshPending = false;
    int refreshRecNo = 0;
    // Upper-case column name to field index, for lookups in any case.
    QHash<QString, int> byName;
    // Field indexes of the table's key; they find rows in WhereKeyOnly mode.
    std::vector<int> keyColumns;
};

namespace {

// Returned by reference when there is no current row, so callers always get a valid object.
const Value nullValue;

// A guarded change that still changed several rows: it cannot be undone alone,
// so the whole sending fails.
class SeveralRowsChanged : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The two text kinds are interchangeable, so a statement may return fixed text for a text field;
// every other type must match exactly.
bool compatible(FieldType wanted, FieldType got)
{
    const auto textual = [](FieldType t) { return t == FieldType::Text || t == FieldType::FixedText; };
    if (textual(wanted))
        return textual(got);
    return wanted == got;
}

const char *typeName(FieldType t)
{
    switch (t) {
    case FieldType::Text: return "text";
    case FieldType::FixedText: return "fixed text";
    case FieldType::Integer: return "integer";
    case FieldType::Decimal: return "decimal";
    case FieldType::Float: return "float";
    case FieldType::Date: return "date";
    case FieldType::Time: return "time";
    case FieldType::Timestamp: return "timestamp";
    case FieldType::Blob: return "blob";
    }
    return "?";
}

} // namespace

// ---- Field -------------------------------------------------------------------

QString Field::fieldName() const { return QLatin1String(m_dataSet->m_table->columns[size_t(m_index)].name); }
// A Field is only an index into its dataset's table definition. Its metadata comes from there, and
// its value from the dataset's current row or edit buffer.
FieldType Field::dataType() const { return m_dataSet->m_table->columns[size_t(m_index)].type; }
int Field::size() const { return m_dataSet->m_table->columns[size_t(m_index)].size; }
int Field::scale() const { return m_dataSet->m_table->columns[size_t(m_index)].scale; }

bool Field::isNull() const { return m_dataSet->currentValue(m_index).isNull(); }
Value Field::value() const { return m_dataSet->currentValue(m_index); }
// The value as last read or applied; null during Insert and for a row added but not yet applied.
Value Field::oldValue() const { return m_dataSet->originalValue(m_index); }

QString Field::asString() const { return detail::displayText(value()); }

namespace {

// Blob counts as textual here, unlike compatible above, so a blob field's non-text value is read
// as its displayed text.
bool textual(FieldType t)
{
    return t == FieldType::Text || t == FieldType::FixedText || t == FieldType::Blob;
}

// The digits after the decimal point of a number written as text ("12,50": 2).
int decimalsOf(const QString &text)
{
    const QString t = text.trimmed();
    // The later of ',' and '.' is taken as the point: "1.234,5" gives 1, and the count stops at
    // 18.
    const qsizetype point = std::max(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
    return point < 0 ? 0 : int(std::min<qsizetype>(t.size() - point - 1, 18));
}

} // namespace

// The value a reader converts: a text field's value as its text (a null being
// the empty text); another field's value as it is (a null stays null, and the
// reader gives its empty value).
Value Field::readable() const
{
    const Value v = value();
    if (!textual(dataType()))
        return v;
    if (v.kind() == Value::Kind::Text)
        return v;
    return Value::text(v.isNull() ? QString() : detail::displayText(v));
}

qint32 Field::asInteger() const
{
    const Value v = readable();
    // A null reads as 0 rather than going through the conversion.
    return v.isNull() ? 0 : detail::readAs(v, FieldType::Integer, 0).integerValue();
}

double Field::asFloat() const
{
    const Value v = readable();
    return v.isNull() ? 0 : detail::readAs(v, FieldType::Float, 0).floatValue();
}

Decimal Field::asDecimal() const
{
    const Value v = readable();
    int s = 0;
    // The scale of the result: the column's own for a decimal field, 8 for a float field, the
    // digits written after the point for a text value (" 12,50" gives 2), else 0. A null gives
    // zero at that scale.
    if (dataType() == FieldType::Decimal)
        s = scale();
    else if (dataType() == FieldType::Float)
        s = 8;
    else if (v.kind() == Value::Kind::Text)
        s = decimalsOf(v.textValue());
    if (v.isNull())
        return Decimal(0, s);
    return detail::readAs(v, FieldType::Decimal, s).decimalValue();
}

QDate Field::asDate() const
{
    const Value v = readable();
    return v.isNull() ? QDate() : detail::readAs(v, FieldType::Date, 0).dateValue();
}

QTime Field::asTime() const
{
    const Value v = readable();
    return v.isNull() ? QTime() : detail::readAs(v, FieldType::Time, 0).timeValue();
}

QDateTime Field::asDateTime() const
{
    const Value v = readable();
    return v.isNull() ? QDateTime() : detail::readAs(v, FieldType::Timestamp, 0).timestampValue();
}

QByteArray Field::asBytes() const
{
    // A blob comes back as stored, any other value as its displayed text in Windows-1252, and a
    // null as empty.
    const Value v = value();
    if (v.kind() == Value::Kind::Blob)
        return v.blobValue();
    return v.isNull() ? QByteArray() : toCp1252(detail::displayText(v));
}

void Field::setValue(const Value &value)
{
    // Converted to the column's type, size and scale before the buffer takes it, and text also
    // passes checkStorableText. If either step throws, the buffer keeps its old value.
    const Value v = detail::convertTo(value, dataType(), size(), scale());
    if (v.kind() == Value::Kind::Text)
        detail::checkStorableText(v.textValue());
    m_dataSet->setCurrentValue(m_index, v);
}

void Field::setAsString(const QString &text) { setValue(Value::text(text)); }
void Field::setAsInteger(qint32 value) { setValue(Value::integer(value)); }
void Field::setAsFloat(double value) { setValue(Value::floating(value)); }
void Field::setAsDecimal(const Decimal &value) { setValue(Value::decimal(value)); }
void Field::setAsDate(const QDate &value) { setValue(Value::date(value)); }
void Field::clear() { setValue(Value()); }

void Field::setAsBytes(const QByteArray &bytes)
{
    // A non-blob field gets the bytes decoded from Windows-1252, the reverse of asBytes.
    if (dataType() == FieldType::Blob)
        setValue(Value::blob(bytes));
    else
        setValue(Value::text(fromCp1252(bytes)));
}

// ---- ClientDataSet -------------------------------------------------------------

ClientDataSet::ClientDataSet(const QString &name, SQLDataSet &statement, const QString &table, UpdateMode mode,
                             QObject *parent)
    : QObject(parent), m_name(name), m_statement(&statement), m_table(&tableDef(table)), m_mode(mode),
      d(std::make_unique<Impl>())
{
    // One Field per table column, in column order. byName keys are upper case so findField can
    // match any case.
    for (size_t i = 0; i < m_table->columns.size(); ++i) {
        m_fields.push_back(std::unique_ptr<Field>(new Field(this, int(i))));
        d->byName.insert(QString::fromLatin1(m_table->columns[i].name).toUpper(), int(i));
    }
    for (const char *k : m_table->key)
        d->keyColumns.push_back(d->byName.value(QString::fromLatin1(k)));
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setCommandText(const QString &sql) { m_statement->setCommandText(sql); }
QString ClientDataSet::commandText() const { return m_statement->commandText(); }

Field &ClientDataSet::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(QStringLiteral("%1: Field index out of range").arg(m_name));
    return *m_fields[size_t(index)];
}

Field *ClientDataSet::findField(const QString &name)
{
    // Trimmed and upper-cased to match byName's keys, so " nome " finds NOME.
    const auto it = d->byName.constFind(name.trimmed().toUpper());
    return it == d->byName.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field &ClientDataSet::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

void ClientDataSet::fetch()
{
    // The whole result is read at once. Its columns must match the table definition in count,
    // order, name (any case) and compatible type, or nothing is replaced.
    QueryResult result = m_statement->connection().select(m_statement->commandText());
    const auto &cols = m_table->columns;
    bool same = result.columns.size() == cols.size();
    for (size_t i = 0; same && i < cols.size(); ++i)
        same = result.columns[i].name.compare(QLatin1String(cols[i].name), Qt::CaseInsensitive) == 0
               && compatible(cols[i].type, result.columns[i].type);
    if (!same) {
        QStringList wanted, got;
        for (const ColumnDef &c : cols)
            wanted << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(typeName(c.type)));
        for (const ResultColumn &c : result.columns)
            got << QStringLiteral("%1 %2").arg(c.name, QLatin1String(typeName(c.type)));
        throw DatabaseError(QStringLiteral("%1: the statement's columns do not match the dataset's fields.\n"
                                           "Fields: %2\nStatement: %3")
                                .arg(m_name, wanted.join(QStringLiteral(", ")), got.join(QStringLiteral(", "))));
    }
    std::vector<std::unique_ptr<Record>> rows;
    rows.reserve(result.rows.size());
    // The rows' values are taken over, each converted to its field's type
    // where it is not already.
    for (std::vector<Value> &r : result.rows) {
        auto rec = std::make_unique<Record>();
        for (size_t i = 0; i < cols.size(); ++i) {
            Value &v = r[i];
            // A value needs no conversion when it is null, already of the field's type, or bound
            // for a text field. Decimals are always converted so each takes the column's scale.
            const bool exact = v.isNull() || result.columns[i].type == cols[i].type
                               || (cols[i].type == FieldType::FixedText || cols[i].type == FieldType::Text);
            if (!exact || cols[i].type == FieldType::Decimal)
                v = detail::convertTo(v, cols[i].type, 0, cols[i].scale);
        }
        rec->values = std::move(r);
        rec->original = rec->values;
        rows.push_back(std::move(rec));
    }
    // Replacing the rows drops every pending change and deletion too; refresh refuses while
    // changes are pending for this reason.
    d->rows = std::move(rows);
    d->deleted.clear();
    d->pending.clear();
}

void ClientDataSet::open()
{
    if (isOpen())
        return;
    fetch();
    m_state = DataSetState::Browse;
    d->refreshPending = false;
    // An open dataset starts on its first row with bof set; eof is set only when there are no
    // rows.
    d->cursor = d->rows.empty() ? -1 : 0;
    d->eof = d->bof = true;
    if (!d->rows.empty())
        d->eof = false;
    m_lastApplyError.clear();
    emit changed();
    if (afterOpen)
        afterOpen(*this);
    if (!d->rows.empty() && afterScroll)
        afterScroll(*this);
}

void ClientDataSet::close()
{
    if (!isOpen())
        return;
    // Rows and every unsent change are discarded without being applied.
    m_state = DataSetState::Inactive;
    d->rows.clear();
    d->deleted.clear();
    d->pending.clear();
    d->buffer.clear();
    d->cursor = -1;
    d->eof = d->bof = true;
    d->refreshPending = false;
    emit changed();
    // An exception from afterClose is swallowed, so close always leaves the dataset closed.
    if (afterClose) {
        try {
            afterClose(*this);
        } catch (...) {
        }
    }
}

namespace {
DatabaseError closedError(const QString &name)
{
    return DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name));
}
} // namespace

void ClientDataSet::ensureFresh()
{
    if (!d->refreshPending)
        return;
    // Stays pending when the re-read fails, so that every later read reports it.
    fetch();
    d->refreshPending = false;
    const int n = int(d->rows.size());
    // The old position is restored by number and clamped: refreshRecNo 5 with 3 rows now gives
    // cursor 2. Both flags are set only for an empty result.
    d->cursor = n == 0 ? -1 : std::clamp(d->refreshRecNo, 1, n) - 1;
    d->eof = n == 0;
    d->bof = n == 0;
    emit changed();
}

// Navigation first leaves Edit or Insert by posting the buffer, then applies a pending refresh, so
// it moves over current rows.
void ClientDataSet::toBrowse()
{
    if (!isOpen())
        throw closedError(m_name);
    if (m_state != DataSetState::Browse)
        post();
    ensureFresh();
}

void ClientDataSet::scrolled()
{
    emit changed();
    // afterScroll fires only when there is a current row.
    if (afterScroll && d->cursor >= 0)
        afterScroll(*this);
}

void ClientDataSet::first()
{
    toBrowse();
    d->bof = true;
    d->eof = d->rows.empty();
    d->cursor = d->rows.empty() ? -1 : 0;
    scrolled();
}

void ClientDataSet::last()
{
    toBrowse();
    d->eof = true;
    d->bof = d->rows.empty();
    d->cursor = int(d->rows.size()) - 1;
    scrolled();
}

void ClientDataSet::next()
{
    toBrowse();
    // At the last row, next only sets eof, without moving or signalling, so a loop that calls next
    // until eof ends after the last row.
    if (d->cursor + 1 < int(d->rows.size())) {
        ++d->cursor;
        d->bof = d->eof = false;
        scrolled();
    } else {
        d->eof = true;
    }
}

void ClientDataSet::prior()
{
    toBrowse();
    // At the first row, prior only sets bof, without moving or signalling.
    if (d->cursor > 0) {
        --d->cursor;
        d->bof = d->eof = false;
        scrolled();
    } else {
        d->bof = true;
    }
}

bool ClientDataSet::eof()
{
    if (!isOpen())
        return true;
    ensureFresh();
    // An empty dataset is at both ends, whatever the flags say.
    return d->eof || d->rows.empty();
}

bool ClientDataSet::bof()
{
    if (!isOpen())
        return true;
    ensureFresh();
    return d->bof || d->rows.empty();
}

int ClientDataSet::recNo()
{
    if (!isOpen())
        throw closedError(m_name);
    // During Insert this is the number of the row being added, and no refresh runs.
    if (m_state == DataSetState::Insert)
        return d->insertPos + 1;
    ensureFresh();
    return d->cursor + 1;
}

void ClientDataSet::setRecNo(int recNo)
{
    toBrowse();
    if (d->rows.empty())
        return;
    // Clamped: 0 or less goes to the first row and past the end to the last. Landing on the
    // current row fires nothing.
    const int target = std::clamp(recNo, 1, int(d->rows.size())) - 1;
    if (target == d->cursor)
        return;
    d->cursor = target;
    d->bof = d->eof = false;
    scrolled();
}

int ClientDataSet::recordCount()
{
    if (!isOpen())
        throw closedError(m_name);
    ensureFresh();
    return int(d->rows.size());
}

bool ClientDataSet::isEmpty()
{
    return recordCount() == 0;
}

const Value &ClientDataSet::currentValue(int column)
{
    switch (m_state) {
    case DataSetState::Inactive:
        return nullValue;
    case DataSetState::Edit:
    case DataSetState::Insert:
        return d->buffer[size_t(column)];
    case DataSetState::Browse:
        ensureFresh();
        if (d->cursor < 0)
            return nullValue;
        // Browse reads the current row directly after any pending refresh; Edit and Insert read
        // the buffer.
        return d->rows[size_t(d->cursor)]->values[size_t(column)];
    }
    return nullValue;
}

const Value &ClientDataSet::originalValue(int column)
{
    if (m_state == DataSetState::Inactive || m_state == DataSetState::Insert)
        return nullValue;
    ensureFresh();
    if (d->cursor < 0)
        return nullValue;
    const Record &r = *d->rows[size_t(d->cursor)];
    // A row inserted here but not yet applied has no original values.
    return r.original.empty() ? nullValue : r.original[size_t(column)];
}

void ClientDataSet::setCurrentValue(int column, const Value &value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    d->buffer[size_t(column)] = value;
    emit changed();
}

void ClientDataSet::edit()
{
    if (!isOpen())
        throw closedError(m_name);
    if (m_state != DataSetState::Browse)
        return;
    ensureFresh();
    // Editing an empty dataset starts a new row instead.
    if (d->rows.empty()) {
        append();
        return;
    }
    // The buffer is a copy; the row itself changes only on post.
    d->buffer = d->rows[size_t(d->cursor)]->values;
    m_state = DataSetState::Edit;
    emit changed();
    if (afterEdit)
        afterEdit(*this);
}

void ClientDataSet::append()
{
    if (!isOpen())
        throw closedError(m_name);
    // An ongoing edit is posted before the new row starts.
    if (m_state != DataSetState::Browse)
        post();
    // Appending does not read the rows: a pending refresh stays pending.
    startNewRow(int(d->rows.size()));
}

void ClientDataSet::insert()
{
    toBrowse();
    // The new row takes the current row's index, so it lands before the current row, or at 0 when
    // the dataset is empty.
    startNewRow(d->cursor < 0 ? 0 : d->cursor);
}

void ClientDataSet::startNewRow(int position)
{
    d->insertPos = position;
    // Every field of a new row starts null.
    d->buffer.assign(m_fields.size(), Value());
    m_state = DataSetState::Insert;
    emit changed();
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void ClientDataSet::post()
{
    if (m_state == DataSetState::Edit) {
        Record &r = *d->rows[size_t(d->cursor)];
        // A post with no actual change leaves the row out of the log. A row already Modified or
        // Inserted is not logged twice, and an Inserted row stays Inserted.
        if (r.values != d->buffer) {
            r.values = std::move(d->buffer);
            if (r.status == Record::Status::Unmodified) {
                r.status = Record::Status::Modified;
                d->pending.push_back(&r);
            }
        }
    } else if (m_state == DataSetState::Insert) {
        auto r = std::make_unique<Record>();
        r->values = std::move(d->buffer);
        r->status = Record::Status::Inserted;
        d->pending.push_back(r.get());
        // Clamped into 0..rows.size() before inserting; the cursor then rests on the new row.
        const int pos = std::clamp(d->insertPos, 0, int(d->rows.size()));
        d->rows.insert(d->rows.begin() + pos, std::move(r));
        d->cursor = pos;
        d->eof = d->bof = false;
    } else {
        return;
    }
    d->buffer.clear();
    m_state = DataSetState::Browse;
    emit changed();
    if (afterPost)
        afterPost(*this);
}

void ClientDataSet::cancel()
{
    // Outside Edit and Insert this does nothing; otherwise the buffer is discarded.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    d->buffer.clear();
    m_state = DataSetState::Browse;
    emit changed();
    if (afterCancel)
        afterCancel(*this);
}

void ClientDataSet::deleteRecord()
{
    if (!isOpen())
        throw closedError(m_name);
    // Deleting during Insert only drops the new row; during Edit the edit is cancelled before the
    // row is removed.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    ensureFresh();
    if (d->rows.empty())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    std::unique_ptr<Record> r = std::move(d->rows[size_t(d->cursor)]);
    d->rows.erase(d->rows.begin() + d->cursor);
    // A new row that was never sent simply leaves the log. A stored row moves to deleted and is
    // logged once, even if it was already logged as Modified.
    if (r->status == Record::Status::Inserted) {
        std::erase(d->pending, r.get());
    } else {
        if (r->status == Record::Status::Unmodified)
            d->pending.push_back(r.get());
        r->status = Record::Status::Deleted;
        d->deleted.push_back(std::move(r));
    }
    const int n = int(d->rows.size());
    // The cursor keeps its index, which now holds the following row, or moves to the new last row
    // when the last one was removed.
    d->cursor = n == 0 ? -1 : std::min(d->cursor, n - 1);
    d->eof = n == 0 || d->eof;
    emit changed();
    if (afterDelete)
        afterDelete(*this);
    if (d->cursor >= 0)
        scrolled();
}

// Counts rows, not edits: a row edited three times counts once.
int ClientDataSet::changeCount() const
{
    return int(d->pending.size());
}

void ClientDataSet::cancelUpdates()
{
    if (!isOpen())
        return;
    if (m_state != DataSetState::Browse)
        cancel();
    // Deleted rows come back at the end; new rows go; changed rows get their old values.
    std::vector<std::unique_ptr<Record>> kept;
    for (auto &r : d->rows) {
        if (r->status == Record::Status::Inserted)
            continue;
        if (r->status == Record::Status::Modified) {
            r->values = r->original;
            r->status = Record::Status::Unmodified;
        }
        kept.push_back(std::move(r));
    }
    for (auto &r : d->deleted) {
        r->values = r->original;
        r->status = Record::Status::Unmodified;
        kept.push_back(std::move(r));
    }
    d->rows = std::move(kept);
    d->deleted.clear();
    d->pending.clear();
    const int n = int(d->rows.size());
    // The cursor keeps its index, clamped to the new count, so it may now rest on a different row.
    d->cursor = n == 0 ? -1 : std::clamp(d->cursor, 0, n - 1);
    emit changed();
}

// Returns the number of changes left unsent. A row the database refuses stays pending and its
// message goes to m_lastApplyError, while applied rows become Unmodified.
int ClientDataSet::applyUpdates()
{
    if (!isOpen())
        throw closedError(m_name);
    if (m_state != DataSetState::Browse)
        post();
    if (d->pending.empty())
        return 0;

    SQLConnection &con = m_statement->connection();
    const auto &cols = m_table->columns;
    const QString table = QLatin1String(m_table->name);

    // Columns that find a changed row, with their old values (appended to
    // `params`; whereParams counts them).
    size_t whereParams = 0;
    const auto whereClause = [&](const Record &r, std::vector<Value> &params) {
        const size_t before = params.size();
        std::vector<int> finders;
        // WhereKeyOnly finds a row by its key columns. The other mode uses every non-blob column,
        // so a change by another user to any of them makes the row not found.
        if (m_mode == UpdateMode::WhereKeyOnly) {
            if (d->keyColumns.empty())
                throw DatabaseError(QStringLiteral("%1: the rows of table %2 have no key; they can be added but not "
                                                   "changed or removed")
                                        .arg(m_name, table));
            finders = d->keyColumns;
        } else {
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i].type != FieldType::Blob)
                    finders.push_back(int(i));
        }
        QStringList terms;
        for (int i : finders) {
            const Value &old = r.original[size_t(i)];
            // A null old value becomes IS NULL with no parameter, so the parameter count is
            // tracked apart from the terms.
            if (old.isNull()) {
                terms << QStringLiteral("%1 IS NULL").arg(QLatin1String(cols[size_t(i)].name));
            } else {
                terms << QStringLiteral("%1 = ?").arg(QLatin1String(cols[size_t(i)].name));
                params.push_back(old);
            }
        }
        // whereParams is shared with changeOne, so whereClause must run just before changeOne for
        // the same row.
        whereParams = params.size() - before;
        return terms.join(QStringLiteral(" AND "));
    };

    // Runs an UPDATE or DELETE that must change exactly one row. The statement
    // carries its own guard: it changes nothing unless its WHERE finds exactly
    // one row, so a change that would hit several rows (a table without a
    // primary key holding two equal keys) is refused before anything is
    // written, in one round trip.
    const auto changeOne = [&](const QString &head, const QString &where, std::vector<Value> params) {
        // The WHERE parameters are the last whereParams entries. They are appended again because
        // the condition appears twice, in the statement and in its COUNT subquery. Example: UPDATE
        // T SET A = ? WHERE K = ? AND (SELECT COUNT(*) FROM T WHERE K = ?) = 1 takes new A, old K,
        // old K.
        const size_t whereStart = params.size() - whereParams;
        const std::vector<Value> finding(params.begin() + std::ptrdiff_t(whereStart), params.end());
        params.insert(params.end(), finding.begin(), finding.end());
        const int n = con.execute(QStringLiteral("%1 WHERE %2 AND (SELECT COUNT(*) FROM %3 WHERE %2) = 1")
                                      .arg(head, where, table),
                                  params);
        if (n == 1)
            return;
        if (n > 1)   // only when rows appear between the count and the change
            throw SeveralRowsChanged(QStringLiteral("%1: the change affected %2 rows of table %3; nothing was applied")
                                         .arg(m_name)
                                         .arg(n)
                                         .arg(table));
        // Nothing changed: a separate count tells several matching rows apart from none.
        const QueryResult count = con.select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), finding);
        const Value &found = count.rows.at(0).at(0);
        // A null or non-whole count reads as 0.
        const qint64 rows = columnInteger(found, 0);
        if (rows > 1)
            throw DatabaseError(QStringLiteral("%1: the change would affect %2 rows of table %3").arg(m_name).arg(rows).arg(table));
        throw DatabaseError(QStringLiteral("Record not found or changed by another user"));
    };

    const auto applyOne = [&](const Record &r) {
        std::vector<Value> params;
        switch (r.status) {
        case Record::Status::Inserted: {
            QStringList names, marks;
            for (const ColumnDef &c : cols) {
                names << QLatin1String(c.name);
                marks << QStringLiteral("?");
            }
            // Every column is written in table order from the row's values.
            con.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        r.values);
            break;
        }
        case Record::Status::Modified: {
            QStringList sets;
            // Only columns that differ from their original are set, so a row changed and then
            // changed back sends nothing.
            for (size_t i = 0; i < cols.size(); ++i)
                if (!(r.values[i] == r.original[i])) {
                    sets << QStringLiteral("%1 = ?").arg(QLatin1String(cols[i].name));
                    params.push_back(r.values[i]);
                }
            if (sets.isEmpty())
                return;
            const QString where = whereClause(r, params);
            changeOne(QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))), where, params);
            break;
        }
        case Record::Status::Deleted: {
            const QString where = whereClause(r, params);
            changeOne(QStringLiteral("DELETE FROM %1").arg(table), where, params);
            break;
        }
        case Record::Status::Unmodified:
            break;
        }
    };

    // All statements share one transaction, joined if one is already open. Per-row failures are
    // caught below, so the commit still keeps the rows that succeeded.
    TransactionScope scope = TransactionScope::joinOrBegin(con);
    std::vector<Record *> applied, rejected;
    QString lastError;
    std::exception_ptr lastFailure;
    const auto applyAlone = [&](Record *r) {
        try {
            applyOne(*r);
            applied.push_back(r);
        } catch (const SeveralRowsChanged &) {
            throw;   // a transaction of its own is rolled back; every change stays pending
        } catch (const Error &e) {
            // Any other error rejects only this row; the last such message and exception are kept
            // for the caller.
            rejected.push_back(r);
            lastError = e.message();
            lastFailure = std::current_exception();
        }
    };
    // New rows that follow one another go in blocks (data/blocos.h); a block
    // the database refuses is undone whole and its rows are sent one by one.
    const auto insertBlock = [&](int n) {
        // LINHAS tells how many of the block's rows are real, so one statement text built for n
        // rows can insert fewer. Example: n = 2 with 3 columns gives inputs LINHAS, A1_0..A1_2 and
        // A2_0..A2_2, seven parameters.
        QStringList inputs{QStringLiteral("LINHAS INTEGER = ?")}, body;
        QStringList names;
        for (const ColumnDef &c : cols)
            names << QLatin1String(c.name);
        for (int i = 1; i <= n; ++i) {
            QStringList marks;
            for (size_t c = 0; c < cols.size(); ++c) {
                const QString name = QStringLiteral("A%1_%2").arg(i).arg(c);
                inputs << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(name, table, QLatin1String(cols[c].name));
                marks << QLatin1Char(':') + name;
            }
            body << QStringLiteral("IF (%1 <= LINHAS) THEN INSERT INTO %2 (%3) VALUES (%4);")
                        .arg(QString::number(i), table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
               + body.join(QLatin1Char(' ')) + QStringLiteral(" END");
    };
    const int columns = int(cols.size());
    // Rows per block, from a budget of about 2800 parameters: 40 columns give 70, 10 give 280
    // clamped to 200, and more than 2800 columns still give 1.
    const int maxBlock = std::clamp(2800 / std::max(columns, 1), 1, 200);
    std::vector<Record *> &pending = d->pending;
    // Walks the log in order. A run of two or more consecutive new rows goes in blocks and
    // anything else is sent alone, so the database sees the changes in the order they were made.
    for (size_t i = 0; i < pending.size();) {
        size_t run = i;
        while (run < pending.size() && pending[run]->status == Record::Status::Inserted)
            ++run;
        if (run - i < 2) {
            applyAlone(pending[i++]);
            continue;
        }
        EscritaEmBlocos blocks(con, insertBlock, tamanhoDoBloco(maxBlock, int(run - i)), columns,
                               EscritaEmBlocos::SeRetido::UmaAUma);
        while (i < run) {
            const size_t end = std::min(run, i + size_t(blocks.tamanho()));
            std::vector<std::vector<Value>> rows;
            rows.reserve(end - i);
            for (size_t k = i; k < end; ++k)
                rows.push_back(pending[k]->values);
            const bool whole = blocks.escreveSemRetorno(rows, [&](const std::exception_ptr &) {
                for (size_t k = i; k < end; ++k)
                    applyAlone(pending[k]);
            });
            // Only a block written whole adds its rows here; otherwise applyAlone has already put
            // them in applied or rejected.
            if (whole)
                applied.insert(applied.end(), pending.begin() + std::ptrdiff_t(i), pending.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    // Committed before the records are updated, so an exception from commit leaves every change
    // pending.
    scope.commit();

    // Applied deletions are freed; other applied rows take their current values as their new
    // original.
    for (Record *r : applied) {
        if (r->status == Record::Status::Deleted) {
            std::erase_if(d->deleted, [r](const std::unique_ptr<Record> &p) { return p.get() == r; });
        } else {
            r->original = r->values;
            r->status = Record::Status::Unmodified;
        }
    }
    // Only the rejected rows stay pending, in the order they were tried.
    d->pending = std::move(rejected);
    m_lastApplyError = lastError;
    m_lastApplyFailure = lastFailure;
    return int(d->pending.size());
}

void ClientDataSet::refresh()
{
    if (!isOpen())
        throw closedError(m_name);
    if (m_state != DataSetState::Browse)
        post();
    // Refused while changes are pending, since re-reading would drop them; the last apply error is
    // added to say why.
    if (!d->pending.empty()) {
        QString message = QStringLiteral("Must apply updates before refreshing data");
        if (!m_lastApplyError.isEmpty())
            message += QLatin1Char('\n') + m_lastApplyError;
        throw DatabaseError(message);
    }
    // The re-read is deferred: ensureFresh runs it on the next access and returns to this row
    // number.
    d->refreshRecNo = d->cursor + 1;
    d->refreshPending = true;
}

} // namespace velix
