#pragma once

#include <QDate>
#include <QString>

// The database the program must stay quick on: 10 users with 10,000 disputes each, 200,000
// history rows and 20,000 printed letters, built by the program's own loader from resources/db.
namespace tsln::bench
{

// The day the generated dates are spread around; the sweep benchmarks sweep on it.
inline const QDate BenchToday(2026, 3, 10);

constexpr int BenchUsers = 10;
constexpr int BenchDisputesPerUser = 10000;
constexpr int BenchHistoryRows = 200000;
constexpr int BenchLetters = 20000;

// A fresh generated database in a temporary folder of this process (removed at exit). The
// statuses stored are those of a sweep run the day before BenchToday: one dispute in a hundred
// changes on BenchToday.
QString generateBigDatabase();

// A fresh database of one user with the given number of disputes, spread as in the big one: the
// sizes at which a screen must not grow with everything the user ever had.
QString generateOneUserDatabase(int Disputes);

// One generated database shared by the benchmarks of a run that only read it (or leave it as
// they found it).
QString sharedBigDatabase();

// The first user's id.
int firstUserId();

} // namespace tsln::bench
