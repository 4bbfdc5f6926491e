-- Texts of the letter list and the letter dialog (SUBSECTIONID 99). The list is in the navigator
-- already (Library, "Letter Templates").
--
-- A letter needs its title, its section (the list's order) and its data set (the editor lists
-- the data set's columns, the merge reads its rows). DELETERECORD names every table that refers
-- to a letter by LETTERID; SYSTEMLETTER is shown when the letter is one the program prints by id
-- (the creditor letters, the queue letters, the positive-account letter, the report requests).

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3700, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtLetter', 'MSG', '', 1,
 'Title,SectionId,DataSet', NULL),
(3701, 2, 99, 0, 'DELETERECORD', 'frmBrwsLetter', 'MSG', '', 1,
 'QUEUELETTERS,USERCREDITORCOMM,PRINTDISPS',
 'This letter is still in use: a dispute queue prints it, a creditor letter is being written with it, or it waits to be printed.
It cannot be deleted.'),
(3702, 2, 99, 0, 'SYSTEMLETTER', 'frmBrwsLetter', 'MSG', '', 1, '',
 'This letter comes with the program, which prints it for your disputes, creditors, positive accounts or report requests, so it cannot be deleted.
You can change its text: open it and click Edit Letter.');

-- The delete rule counts the rows that still refer to a letter by an index.
CREATE INDEX QUEUELETTERS_LETTER ON QUEUELETTERS (LETTERID);
CREATE INDEX USERCREDITORCOMM_LETTER ON USERCREDITORCOMM (LETTERID);
CREATE INDEX PRINTDISPS_LETTER ON PRINTDISPS (LETTERID);
