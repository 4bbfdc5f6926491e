-- A user's disputes by due date come from an index: the queue screen's load order and the list
-- sorted by due date (see 082-indexes.sql).
CREATE INDEX IF NOT EXISTS USERDISPUTEITEM_USERDUE ON USERDISPUTEITEM (USERID, DATEDUE, DATEENTERED, QUEUEID, USERBUREAUID);
