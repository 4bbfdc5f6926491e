-- Field checks of the record dialogs and the user list's delete rule.
--
-- The system bureau dialog saves no bureau without a name (an Add confirmed at once with Enter,
-- or a name cleared on edit).
INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3800, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtBureau', 'MSG', '', 1, 'Name', NULL);

-- A user's own history goes with the user when the user is deleted, so it no longer blocks the
-- delete: the rule keeps only the rows a user must remove first.
UPDATE DOCUMENT SET SUMMARY =
 'USERADDRESS,USEREMPLOYER,USERBUREAU,USERCREDITOR,USERCREDITORCOMM,USERDISPUTEITEM,USERPOSITIVEACCT,USERWSITEM,USERPRINTHIST'
 WHERE DOCUMENTID = 203;
