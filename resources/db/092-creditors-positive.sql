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

-- The positive account wizard's texts: the warnings of its checks (kind MSG) and the help beside
-- each page after the first (kind HELP, PAGE1 to PAGE7).
INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES
(3410, 2, 99, 0, 'SELECTBUREAU', 'frmWizardPositiveAcct', 'MSG', '', 1, '',
'Please check at least one bureau to write to.'),
(3411, 2, 99, 0, 'SELECTNEWEXIST', 'frmWizardPositiveAcct', 'MSG', '', 1, '',
'Please choose whether to add a new account or to select accounts you entered before.'),
(3412, 2, 99, 0, 'REQUIREDMISSING', 'frmWizardPositiveAcct', 'MSG', '', 1, '',
'Required information is missing. Fields marked with * must be filled in.'),
(3413, 2, 99, 0, 'SELECTWHATNEXT', 'frmWizardPositiveAcct', 'MSG', '', 1, '',
'Please choose whether to add another account or to print the letters.'),
(3414, 2, 99, 0, 'SELECTACCOUNTS', 'frmWizardPositiveAcct', 'MSG', '', 1, '',
'Please check at least one account to list in the letters.'),

(3420, 2, 99, 0, 'PAGE1', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'Your Bureaus

Check every bureau you want to add your accounts to. The wizard prints one letter for each of them, sent to the bureau''s address for account information.

Click Add to add a bureau that is not in the list yet.'),
(3421, 2, 99, 0, 'PAGE2', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'New or Existing Account

Choose Add New Positive Account to enter an account you have not entered before.

Choose Select Existing Account to pick from the accounts you entered earlier whose letter has not been printed yet.'),
(3422, 2, 99, 0, 'PAGE3', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'The Creditor

Enter the name and address of the creditor exactly as they appear on your statements, so the bureau can check the account with the creditor.'),
(3423, 2, 99, 0, 'PAGE4', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'The Account

Choose the kind of account and enter its number as it appears on your statements.

Next saves the account. It stays saved even if you cancel the wizard later.'),
(3424, 2, 99, 0, 'PAGE5', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'What Next?

Choose Add another Positive Account to enter one more account, or Print the Letter(s) when you have entered them all.'),
(3425, 2, 99, 0, 'PAGE6', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'Accounts

Check every account the letters should list. The accounts you just entered are checked already.

Accounts whose letter has been printed are not shown again.'),
(3426, 2, 99, 0, 'PAGE7', 'frmWizardPositiveAcct', 'HELP', '', 1, '',
'Print

Print each letter, or click Print All. Once a letter is printed its accounts are marked as sent.

Sign each letter and enclose copies of recent statements that show the accounts are paid as agreed. Click Finish when you are done.');
