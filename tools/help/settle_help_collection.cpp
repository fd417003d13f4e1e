// Sets the times the help compiler writes into the collection (when it was made, when its compressed pages were
// registered, their file's time) to one fixed moment, so that the same pages make the same collection in any
// build folder. The program opens the collection read-only, which takes its registration as it stands and
// reads none of these times.
//
//   settle_help_collection <collection.qhc>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Monday 14 December 2026, 08:00 UTC: the moment the help's pictures are taken at.
constexpr const char* kMoment = "2026-12-14T08:00:00";
constexpr long long kMomentSeconds = 1797235200;

int Fail(const QString& text) {
  std::fprintf(stderr, "settle_help_collection: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (app.arguments().size() != 2) return Fail("usage: settle_help_collection <collection.qhc>");
  const QString path = app.arguments()[1];
  if (!QFileInfo(path).isFile()) return Fail(path + " is not there");
  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "settle");
    db.setDatabaseName(path);
    if (!db.open()) {
      failure = "cannot open " + path + ": " + db.lastError().text();
    } else {
      QSqlQuery query(db);
      const auto run = [&](const QString& statement, const QVariantList& values = {}) {
        if (!failure.isEmpty()) return;
        query.prepare(statement);
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec()) failure = statement + ": " + query.lastError().text();
        query.finish();
      };
      run("UPDATE SettingsTable SET Value = ? WHERE Key = 'LastRegisterTime'", {QString(kMoment) + ".000"});
      run("UPDATE SettingsTable SET Value = ? WHERE Key = 'CreationTime'", {kMomentSeconds});
      run("UPDATE TimeStampTable SET TimeStamp = ?", {QString(kMoment)});
      run("VACUUM");
      db.close();
    }
  }
  QSqlDatabase::removeDatabase("settle");
  return failure.isEmpty() ? 0 : Fail(failure);
}
