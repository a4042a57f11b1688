/*
 * Reads and writes a field through its dataset: the value is the dataset's current-row value at
 * the field's column, and writes go through the dataset's assign, which Field reaches as a friend.
 */
#include "store/Field.h"

#include "store/BidiText.h"
#include "store/Dataset.h"

Field::Field(Dataset* dataset, const QString& name, const QString& fieldName)
    : m_dataset(dataset), m_name(name), m_fieldName(fieldName)
{
}

QVariant Field::Value() const
{
    return m_dataset->currentValue(m_column);
}

QString Field::AsString() const
{
    const QVariant value = Value();
    return value.isNull() ? QString() : value.toString();
}

void Field::setValue(const QVariant& value)
{
    m_dataset->assign(*this, value);
}

QString Field::DisplayText() const
{
    return m_leftToRight ? BidiText::leftToRight(AsString()) : AsString();
}
