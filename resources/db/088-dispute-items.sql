-- Texts of the disputed item dialog and of the reason and statement dialogs (SUBSECTIONID 99,
-- TYPE = the form's class name without its leading T): the fields each will not save empty. The
-- navigator's entries for the disputed items and the two libraries are in 060-navigation.sql.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3300, 2, 99, 0, 'REQUIREDFIELDS', 'FrmEdtUserDisputeItem', 'MSG', '', 1,
 'UserBureauId,ReportSectionId,AcctName,Acctno,ReasonLong', NULL),
(3301, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtDisputeReasonLong', 'MSG', '', 1,
 'ReportSectionId,Title,Descr', NULL),
(3302, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtConsumerStatement', 'MSG', '', 1,
 'ReportSectionId,Title,Descr', NULL);
