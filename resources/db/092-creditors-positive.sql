-- Texts of the creditor and positive account forms and of the positive account wizard
-- (SUBSECTIONID 99, TYPE = the form's class name without its leading T). The lists are opened
-- from the navigator rows "My Creditors" and "My Positive Accounts" (060-navigation.sql).
--
-- No list has a DELETERECORD rule: no table refers to a creditor or a positive account by its key
-- except the creditor wizard's scratch row, which is emptied before each run and must not keep a
-- creditor. A positive account whose letter was printed is refused by the list itself.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3400, 2, 99, 0, 'REQUIREDFIELDS', 'FrmEdtUserCreditor', 'MSG', '', 1,
 'Name,Address,City,StateId,Zip,AccNoDescr', NULL),
(3401, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtUserPositiveAcct', 'MSG', '', 1,
 'Name,Address,City,StateId,Zip,AcctTypeId,AcctNo', NULL);
