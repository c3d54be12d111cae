#pragma once
// The registration-data panel PainelConfigLivro ("Dados Cadastrais"): the
// pharmacy's fields bound to DM().DadosGer, edited through the command
// CadastroFarmacia, which this panel runs and which sees the panel as its
// view. Enter moves on to the next field; Escape in a CNPJ with digits
// missing puts the stored one back; leaving such a CNPJ is refused. To be
// used from the main (user-interface) thread only.

#include "registration/dadoscadastrais.h"

#include <QFrame>
#include <QList>
#include <QRect>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velix {

class PainelCadastro : public QFrame, public DadosCadastraisView {
    Q_OBJECT
public:
    /// The panel's place in the window's client area, above the work area.
    static constexpr QRect Lugar{132, 112, 501, 321};

    /// Hidden, at Lugar in `parent` (the window's client area).
    explicit PainelCadastro(QWidget *parent);

    /// "Dados Cadastrais": binds the fields to DM().DadosGer (once, when the
    /// data module exists), then shows the panel and reads the row.
    void actConfCadExecute();
    /// "Sair - voltar a tela inicial": stores the edit and closes the panel.
    void BitBtn36Click();
    // Enter in a field moves on to the next one.
    void DBEdit31KeyPress();
    void DBComboBox1KeyPress();
    void DBEdit3KeyPress();

    void mostraPainel() override;
    void escondePainel() override;
    void focaCampo(const QString &coluna) override;

    QLabel *PainelConfigLivroTitulo;
    QLineEdit *DBEdit1;   // Secretaria de Saúde
    QLineEdit *DBEdit2;   // Autoridade Sanitária
    QLineEdit *DBEdit31;  // Razão Social
    QLineEdit *DBEdit34;  // Estabelecida à
    QLineEdit *DBEdit38;  // Nº Licença Funcionamento
    QLineEdit *DBEdit33;  // Farmacêutico Responsável
    QLineEdit *DBEdit39;  // CRF
    QComboBox *DBComboBox2;  // Mês
    QComboBox *DBComboBox1;  // Exercício
    QLineEdit *DBEdit3;   // CNPJ
    QPushButton *BitBtn36;

signals:
    /// The panel is shown: Escape now presses BitBtn36.
    void mostrado();
    /// The panel is hidden: Escape goes back to the button it pressed before.
    void escondido();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ligaCampos();

    CadastroFarmacia m_cadastro{*this};
    QList<QWidget *> m_campos;  // in tab order
    bool m_camposLigados = false;
};

} // namespace velix
