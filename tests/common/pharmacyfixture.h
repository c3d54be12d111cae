#pragma once
// The set-ups the suites that run the program's commands share: the pharmacy
// with the data modules over it, embedded or through a server of the suite's
// own.
//
//   // a whole suite: built in initTestCase() after AssignColumnLists(),
//   // reset in cleanupTestCase()
//   std::unique_ptr<test::EmbeddedPharmacy> f;
//   f = std::make_unique<test::EmbeddedPharmacy>(test::EmbeddedPharmacy::Options{.contents = test::FbFixture::Demo});
//   f->db.pharmacySql(...);  f->dm.DadosGer.open();  f->modal.messages;
//
//   // a server suite: initTestCase() QVERIFY2(central.start(), qPrintable(central.error())),
//   // cleanupTestCase() QVERIFY(central.stop())
//   test::ServerPharmacy central;
//   TDM dm(central.host);

#include "data/udm.h"
#include "data/udm2.h"
#include "fbfixture.h"
#include "fbserver.h"
#include "recordingmodal.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <memory>
#include <optional>

namespace velix::test {

/// Temporary folders with the pharmacy and interface databases (embedded),
/// the recording modal seam installed and the data module TDM created; on
/// request the interface module TDM2, and the report module with the shipped
/// report definition in place. The column lists are assigned before
/// (AssignColumnLists, in the suite's initTestCase). Members are destroyed in
/// the reverse order: the modules before the databases, the databases before
/// the folders.
class EmbeddedPharmacy {
public:
    struct Options {
        FbFixture::Contents contents = FbFixture::Empty;
        QString charset = QStringLiteral("WIN1252");
        bool interfaceModule = false;   ///< TDM2, created disconnected (TDM2::setStation points it)
        bool report = false;            ///< RMInstance and root/RPT/VELIX6.rav
        QString station = QStringLiteral("01");   ///< the interface database's folder: interfac<station>
    };

    /// Throws FileError when the shipped report definition cannot be read.
    explicit EmbeddedPharmacy(const Options &options);
    EmbeddedPharmacy() : EmbeddedPharmacy(Options()) {}
    EmbeddedPharmacy(const EmbeddedPharmacy &) = delete;
    EmbeddedPharmacy &operator=(const EmbeddedPharmacy &) = delete;

    TempFolders folders;
    FbFixture db;
    RecordingModal modal;
    TDM dm;
    std::optional<TDM2> dm2;
    std::optional<RMInstance> rm;
};

/// A Firebird server of the suite's own on 127.0.0.1:3050 (started once the
/// port is free, while another suite's or benchmark's server holds it) with
/// the program pointed at it: ISC_USER / ISC_PASSWORD unset, the column lists
/// assigned, temporary folders (with the shipped report definition when
/// asked) and KORVANTE_SERVER_DIR at the server's data folder, so that
/// TDM(host) opens pharmacyDb(). The databases are the suite's to create
/// (createPharmacy, createInterface).
class ServerPharmacy {
public:
    /// For initTestCase(): false with error() when the server did not start.
    bool start(bool shippedReport = true);
    QString error() const { return m_error; }
    /// For cleanupTestCase(): the folders removed, KORVANTE_SERVER_DIR unset,
    /// the server stopped; true when it has ended.
    bool stop();

    /// "127.0.0.1:<data>/dados/korvante.bd" and "…/interfac<station>/korvante.bd".
    QString pharmacyDb() const { return server.pharmacyDatabase(); }
    QString interfaceDb(const QString &station = QStringLiteral("01")) const
    {
        return host + QLatin1Char(':') + server.dataDir() + QStringLiteral("/interfac") + station
               + QStringLiteral("/korvante.bd");
    }
    /// Creates the pharmacy database through the server, with the demo's rows
    /// when `contents` is Demo (likewise the interface database).
    void createPharmacy(FbFixture::Contents contents) const;
    void createInterface(FbFixture::Contents contents, const QString &station = QStringLiteral("01")) const;

    FbServer server;
    std::unique_ptr<TempFolders> folders;
    const QString host = QStringLiteral("127.0.0.1");

private:
    QString m_error;
};

} // namespace velix::test
