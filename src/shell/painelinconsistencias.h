#pragma once
// The inconsistency panel pnl1 of the work area: the title bar pnl2, the text
// area mmo1 with the error report and the button btn2 that closes the panel;
// beside them the hidden buffer Memo1 in which the report is assembled. Both
// text areas use a fixed-pitch font (the report's title is underlined with as
// many '=' as it has letters). To be used from the main (user-interface)
// thread only.

#include "book/livroview.h"

#include <QFrame>
#include <QRect>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velix {

class PainelInconsistencias : public QFrame, public InconsistenciasView {
    Q_OBJECT
public:
    /// The panel's place in the work area.
    static constexpr QRect Lugar{141, 15, 537, 442};

    /// Hidden, at Lugar in `parent` (the work area).
    explicit PainelInconsistencias(QWidget *parent);

    void setMemo1(const QString &texto) override;
    QString memo1() const override;
    void mostraInconsistencias(const QString &texto) override;

    QLabel *pnl2;
    QPlainTextEdit *mmo1;
    QPushButton *btn2;
    QPlainTextEdit *Memo1;   // never shown
};

} // namespace velix
