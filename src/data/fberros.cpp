// Firebird's refusals as the program acts on them: the cause behind the
// engine's error codes, and the errors whose messages say it in Portuguese
// (see firebird.h).

#include "data/firebird.h"

#include <ibase.h>
#include <iberror.h>

#include <QRegularExpression>

#include <initializer_list>

namespace velix {
namespace {

bool hasAny(const DatabaseError &e, std::initializer_list<qint64> codes)
{
    for (qint64 c : codes)
        if (e.hasCode(c))
            return true;
    return false;
}

QString detalhe(const DatabaseError &e)
{
    return QStringLiteral("\n\nMensagem do banco de dados (Firebird):\n") + e.engineText();
}

} // namespace

QString operacaoRecusada(const QString &texto)
{
    // "no permission for UPDATE access to TABLE PEDIDOS"; Firebird 3 quotes
    // nothing, later versions quote the name.
    static const QRegularExpression re(
        QStringLiteral("no permission for (\\w+) access to (\\w+) \"?([^\"\\s]+)\"?"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return QString();
    const QString acesso = m.captured(1).toUpper();
    const QString tipo = m.captured(2).toUpper();
    const QString nome = m.captured(3);
    QString objeto;
    if (tipo == QLatin1String("TABLE"))
        objeto = QStringLiteral("a tabela ") + nome;
    else if (tipo == QLatin1String("COLUMN"))
        objeto = QStringLiteral("a coluna ") + nome;
    else if (tipo == QLatin1String("VIEW"))
        objeto = QStringLiteral("a visão ") + nome;
    else if (tipo == QLatin1String("PROCEDURE"))
        objeto = QStringLiteral("o procedimento ") + nome;
    else
        objeto = tipo.toLower() + QLatin1Char(' ') + nome;
    if (acesso == QLatin1String("SELECT"))
        return QStringLiteral("ler ") + objeto;
    if (acesso == QLatin1String("INSERT"))
        return QStringLiteral("incluir registros n") + objeto;
    if (acesso == QLatin1String("UPDATE"))
        return QStringLiteral("alterar ") + objeto;
    if (acesso == QLatin1String("DELETE"))
        return QStringLiteral("excluir registros d") + objeto;
    if (acesso == QLatin1String("EXECUTE"))
        return QStringLiteral("executar ") + objeto;
    return QStringLiteral("usar (%1) ").arg(acesso) + objeto;
}

CausaErro causaDoErro(const DatabaseError &e)
{
    if (hasAny(e, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                   isc_att_shutdown, isc_shutdown, isc_net_connect_err, isc_net_connect_listen_err,
                   isc_net_event_connect_err, isc_net_event_listen_err, isc_connect_reject}))
        return CausaErro::ConexaoPerdida;
    // A file the engine cannot read as a database: not a database at all or
    // of an on-disk structure it does not know; a page that fails its
    // checksum, is of the wrong type, looks encrypted (random bytes) or
    // cannot be decrypted; a record or block that makes no sense; a file
    // shorter than its pages (a read that fails). An I/O error is damage only
    // when reading failed: writing (a full disk) and opening (a missing file)
    // are not.
    if (hasAny(e, {isc_bad_db_format, isc_db_corrupt, isc_wrong_ods, isc_badodsver, isc_badpage, isc_page_type_err,
                   isc_bad_checksum, isc_io_read_err, isc_badblk, isc_relbadblk, isc_bad_dbkey, isc_bug_check,
                   isc_no_crypt_plugin, isc_decrypt_error, isc_bad_crypt_key}))
        return CausaErro::BancoDanificado;
    // An I/O error that names no other operation than reading: a file shorter
    // than its pages ("File size is less than expected").
    if (e.hasCode(isc_io_error)
        && !hasAny(e, {isc_io_create_err, isc_io_open_err, isc_io_close_err, isc_io_write_err, isc_io_delete_err,
                       isc_io_access_err, isc_io_32bit_exceeded_err}))
        return CausaErro::BancoDanificado;
    if (hasAny(e, {isc_lock_conflict, isc_lock_timeout, isc_deadlock, isc_update_conflict, isc_no_cur_rec,
                   isc_record_lock}))
        return CausaErro::Bloqueio;
    // A row deleted by a transaction that committed while this one waited
    // for it: Firebird 3 says so with a code of no meaning of its own.
    if (e.hasCode(isc_random) && e.engineText().contains(QLatin1String("erased record")))
        return CausaErro::Bloqueio;
    if (e.hasCode(isc_no_priv))
        return CausaErro::SemPermissao;
    return CausaErro::Outra;
}

RegistroEmUso::RegistroEmUso(const DatabaseError &causa)
    : RegistroEmUso(QStringLiteral("Um registro que este comando precisa alterar está em uso por outro programa ou "
                                   "outra estação, que ainda não gravou nem cancelou a sua alteração.\nNada foi "
                                   "alterado. Tente novamente quando o outro programa terminar."),
                    causa)
{
}

RegistroEmUso::RegistroEmUso(const QString &mensagem, const DatabaseError &causa)
    : DatabaseError(mensagem + detalhe(causa), causa.codes(), causa.engineText())
{
}

ConexaoPerdida::ConexaoPerdida(const QString &mensagem, const DatabaseError &causa)
    : DatabaseError(mensagem + detalhe(causa), causa.codes(), causa.engineText()), m_oQueHouve(mensagem)
{
}

ConexaoPerdida::ConexaoPerdida(const QString &oQueHouve, const QString &gravado, const DatabaseError &causa)
    : DatabaseError(oQueHouve + QLatin1Char('\n') + gravado + detalhe(causa), causa.codes(), causa.engineText()),
      m_oQueHouve(oQueHouve)
{
}

BancoDanificado::BancoDanificado(const QString &local, const DatabaseError &causa)
    : DatabaseError(QStringLiteral("O banco de dados %1 está danificado, ou não é um banco de dados que este "
                                   "servidor Firebird consiga abrir.\nNada foi alterado. Peça ao técnico que "
                                   "verifique o banco no servidor com o gfix do Firebird (gfix -v -full) e, se "
                                   "preciso, restaure a última cópia de segurança.")
                        .arg(local)
                        + detalhe(causa),
                    causa.codes(), causa.engineText())
{
}

AcessoNegado::AcessoNegado(const QString &usuario, const QString &papel, const DatabaseError &causa)
    : DatabaseError(
          [&]() -> QString {
              const QString oque = operacaoRecusada(causa.engineText());
              const QString conta = papel.isEmpty()
                                        ? QStringLiteral("A conta \"%1\" do servidor, sem papel,").arg(usuario)
                                        : QStringLiteral("A conta \"%1\" do servidor, com o papel \"%2\",")
                                              .arg(usuario, papel);
              return conta
                     + (oque.isEmpty() ? QStringLiteral(" não tem permissão para esta operação.")
                                       : QStringLiteral(" não tem permissão para %1.").arg(oque))
                     + QStringLiteral("\nO banco de dados recusou a instrução e nada do que este comando fazia foi "
                                      "gravado.\nPeça ao técnico que confira a conta e os direitos do papel VELIX6 "
                                      "no servidor (server/grants.sql e server/grants-interface.sql).")
                     + detalhe(causa);
          }(),
          causa.codes(), causa.engineText())
{
}

} // namespace velix
