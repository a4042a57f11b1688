#pragma once

#include <QLineEdit>

class QLabel;

// A one-line edit with its caption label standing on its right-hand side,
// a few pixels away and centred on it vertically. The label moves with the
// edit and has the same parent.
class LabeledEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int LabelSpacing = 3;

    LabeledEdit(const QString& caption, QWidget* parent);

    QLabel* EditLabel() const { return m_label; }

    // For a telephone number or postal code: the text runs left to right as typed
    // while the edit stays right-aligned in its right-to-left window and is still
    // typed on the Persian layout. Invisible marks keep groups of Arabic-Indic
    // digits in order on screen; typedText leaves them out.
    void setReadsLeftToRight();
    // The text as the user typed it, to be stored.
    QString typedText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabel();

    QLabel* m_label;
    bool m_readsLeftToRight = false;
};
