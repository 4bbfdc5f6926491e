-- Texts of the user, address, employer and bureau forms (SUBSECTIONID 99, TYPE = the form's
-- class name without its leading T). REQUIREDFIELDS lists the fields a dialog will not save
-- empty (its labels show them red with "*"); DELETERECORD lists the tables whose rows still
-- refer to the key of a row the list deletes, and the text shown when one does.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(200, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtuser', 'MSG', '', 1,
 'FirstName,LastName,BDate,SSN', NULL),
(201, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtUserAddress', 'MSG', '', 1,
 'Address,City,StateId,Zip', NULL),
(202, 2, 99, 0, 'REQUIREDFIELDS', 'frmEdtUserEmployer', 'MSG', '', 1,
 'Name,Address,City,StateId,Zip', NULL),
(203, 2, 99, 0, 'DELETERECORD', 'frmBrwsUser', 'MSG', '', 1,
 'USERADDRESS,USEREMPLOYER,USERBUREAU,USERCREDITOR,USERCREDITORCOMM,USERDISPUTEITEM,USERPOSITIVEACCT,USERWSITEM,USERHISTORY,USERPRINTHIST',
 'This user still has addresses, employers, bureaus, creditors, disputes or letters.
Delete them first, then delete the user.'),
(204, 2, 99, 0, 'DELETERECORD', 'frmBrwsBureau', 'MSG', '', 1,
 'USERBUREAU',
 'A user''s credit bureau was copied from this bureau and still refers to it, so it cannot be deleted.'),
(205, 2, 99, 0, 'DELETERECORD', 'FrmBrwsUserBureau', 'MSG', '', 1,
 'USERDISPUTEITEM,PRINTDISPS',
 'This credit bureau has disputes.
Delete its disputes before you delete the bureau.');
