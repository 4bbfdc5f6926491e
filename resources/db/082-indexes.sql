-- Indexes for a database that has been used for years: every list, dialog, status count and
-- delete rule finds its rows through an index or a key, never by reading a whole table.

-- The status sweep finds the disputes whose status the day changes by status and date.
CREATE INDEX USERDISPUTEITEM_DUE ON USERDISPUTEITEM (STATUSID, DATEDUE);
CREATE INDEX USERDISPUTEITEM_HOLD ON USERDISPUTEITEM (STATUSID, DATEHOLDDUE);
-- The status bar counts a user's due and over-due disputes.
CREATE INDEX USERDISPUTEITEM_USERSTATUS ON USERDISPUTEITEM (USERID, STATUSID);
-- A user's disputes by due date, then date entered: the queue screen places every dispute from it
-- alone (queue and bureau included), and a list in that order shows its first rows unsorted.
CREATE INDEX USERDISPUTEITEM_USERDUE ON USERDISPUTEITEM (USERID, DATEDUE, DATEENTERED, QUEUEID, USERBUREAUID);

-- Delete rules: the rows that still refer to a bureau, a user's bureau or a user.
CREATE INDEX USERDISPUTEITEM_BUREAU ON USERDISPUTEITEM (USERBUREAUID);
CREATE INDEX PRINTDISPS_BUREAU ON PRINTDISPS (USERBUREAUID);
CREATE INDEX USERBUREAU_BUREAU ON USERBUREAU (BUREAUID);
CREATE INDEX USERCREDITORCOMM_USER ON USERCREDITORCOMM (USERID);

-- The dispute letters' view reaches the waiting disputes of one consumer through their items.
CREATE INDEX PRINTDISPS_ITEM ON PRINTDISPS (USERDISPUTEITEMID);
