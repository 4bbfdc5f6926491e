/*
 * Inserts a DOCUMENT row for tests through the Data connection, binding every column as a named
 * parameter. A row is enabled unless the caller passes false.
 */
#pragma once

#include "core/data/uData.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>

namespace tsln::test
{

// Adds one DOCUMENT row as the navigator and the dispatcher read it.
inline void addDocumentRow(int id, int section, int subSection, int seq, const QString& title,
    const QString& type, const QString& navType, const QString& info, bool enabled = true)
{
    // Uses the same connection the code under test reads, so the row is visible to it straight
    // away.
    db::Query q(&Data->DatabaseConnection());
    q.SetSQL({ "INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, "
               "ENABLED)",
        "VALUES (:ID, :S, :SUB, :SEQ, :TITLE, :TYPE, :NAV, :INFO, :EN)" });
    q.ParamByName("ID")->SetAsInteger(id);
    q.ParamByName("S")->SetAsInteger(section);
    q.ParamByName("SUB")->SetAsInteger(subSection);
    q.ParamByName("SEQ")->SetAsInteger(seq);
    q.ParamByName("TITLE")->SetAsString(title);
    q.ParamByName("TYPE")->SetAsString(type);
    q.ParamByName("NAV")->SetAsString(navType);
    q.ParamByName("INFO")->SetAsString(info);
    // Stored through SetAsBoolean, so the column receives the query layer's boolean value rather
    // than text.
    q.ParamByName("EN")->SetAsBoolean(enabled);
    q.ExecSQL();
}

} // namespace tsln::test
