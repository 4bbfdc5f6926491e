-- The texts of the order credit report wizard and the creditor communication wizard
-- (SUBSECTIONID 99 of their forms): the warnings of their checks (kind MSG) and the help beside
-- each page after the first (kind HELP, PAGE1 onwards). Both wizards are opened from the
-- navigator (Credit Reports, Creditors).

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES

-- Order credit report ---------------------------------------------------------------------------

(3500, 2, 99, 0, 'SELECTBUREAU', 'frmWizardOrderReport', 'MSG', '', 1, '',
'Please check at least one bureau to order your credit report from.'),
(3501, 2, 99, 0, 'SELECTRPTREQMTH', 'frmWizardOrderReport', 'MSG', '', 1, '',
'Please choose how you want to order your report: online or by mail.'),
(3502, 2, 99, 0, 'SELECTRPTREQ', 'frmWizardOrderReport', 'MSG', '', 1, '',
'Please choose which report you are requesting.'),
-- Shown right after the bureau's name.
(3503, 2, 99, 0, 'DOESNOTACCEPT', 'frmWizardOrderReport', 'MSG', '', 1, '',
' does not accept credit report orders by mail. The bureau has been unchecked; order its report online instead.'),

(3510, 2, 99, 0, 'PAGE1', 'frmWizardOrderReport', 'HELP', '', 1, '',
'Your Bureaus

Check every bureau you want your credit report from. The wizard writes one request to each of them.

Click Add to add a bureau that is not in the list yet.'),
(3511, 2, 99, 0, 'PAGE2', 'frmWizardOrderReport', 'HELP', '', 1, '',
'How to Order

Online: the wizard closes and opens the page where you order your reports on the Internet. This is the quickest way.

Via Mail: the wizard prints a request letter for each bureau. A bureau that takes no orders by mail is unchecked and named.'),
(3512, 2, 99, 0, 'PAGE3', 'frmWizardOrderReport', 'HELP', '', 1, '',
'Your Request

Say why you are entitled to the report. You get a free report within 60 days after credit was denied to you because of your report, and a free report from each bureau once a year. Otherwise a bureau charges a fee; enclose a check or money order for it.

Choose the copies of identification you enclose: one that shows your name and address, such as a driver''s license, and a second one, such as a utility bill, if you have it. Never send originals.'),
(3513, 2, 99, 0, 'PAGE4', 'frmWizardOrderReport', 'HELP', '', 1, '',
'Print the Letters

Preview or print each letter, or click Print All. Sign every letter, enclose the copies of your identification (and the fee for a paid report) and mail it.

Click Finish to close the wizard.'),

-- Creditor communication ------------------------------------------------------------------------

(3520, 2, 99, 0, 'SELECTCREDITOR', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please choose the creditor to write to, or click Add New to enter a new one.'),
(3521, 2, 99, 0, 'SELECTLETTER', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please choose the letter to send.'),
(3522, 2, 99, 0, 'REASONMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter at least one reason for your request.'),
(3523, 2, 99, 0, 'DEBTTOTALMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the total amount you owe on this account.'),
(3524, 2, 99, 0, 'OFFERAMTORPCTMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the amount you offer, or the percentage of the total debt you offer.'),
(3525, 2, 99, 0, 'OFFERPCTMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the percentage of the total debt you offer.'),
(3526, 2, 99, 0, 'OFFERAMTMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the amount you offer.'),
(3527, 2, 99, 0, 'BILLDATEMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the date of the statement that shows the charge.'),
(3528, 2, 99, 0, 'CHRGAMTMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the amount of the charge you dispute.'),
(3529, 2, 99, 0, 'NUMINSTALLMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the number of installments.'),
(3530, 2, 99, 0, 'PAYAMTMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter the amount of each payment.'),
(3531, 2, 99, 0, 'INSTALLMENTSTOOMANY', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'That plan would take more than 32,767 payments. Please offer a larger payment or fewer installments.'),
(3532, 2, 99, 0, 'AMOUNTTOOLARGE', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Please enter an amount below $1,000,000,000,000.'),
(3533, 2, 99, 0, 'REQUIREDMISSING', 'frmWizardCreditorComm', 'MSG', '', 1, '',
'Required information is missing. Fields marked with * must be filled in.'),

(3540, 2, 99, 0, 'PAGE1', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Creditor and Letter

Choose the creditor you write to, or click Add New to enter one with its address and your account number.

Then choose the letter. The wizard asks only what that letter needs.'),
(3541, 2, 99, 0, 'PAGE2', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Your Reasons

Explain briefly and honestly why you make this request. For an offer, tell of the hardship behind it: a job loss, an illness, a divorce. A creditor is more willing to agree when it understands your situation.

For a billing error, say why the charge is wrong: for example, you did not make it, it is not the amount you agreed to, or you never received the goods or returned them.'),
(3542, 2, 99, 0, 'PAGE3', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Your Offer

Enter the total you owe, then what you offer: an amount, or a percentage of the total. The wizard computes the other figure for you and shows it before it goes on.

Offer only what you can really pay, and get the agreement in writing before you pay.'),
(3543, 2, 99, 0, 'PAGE4', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'The Disputed Charge

Enter the date of the statement that shows the charge and the amount you dispute. Write within 60 days after that statement was sent to you, so your rights to a correction are kept.'),
(3544, 2, 99, 0, 'PAGE5', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Installments

Enter the number of payments, or the amount of each payment: the wizard computes the other. With a payment amount it counts the nearest whole number of payments, then shows the payment that this number of payments really is (your offer divided by it, to the cent), so the figures in the letter agree.'),
(3545, 2, 99, 0, 'PAGE6', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Pay-Off Amount

Enter the amount you offer to pay off the account in one payment.'),
(3546, 2, 99, 0, 'PAGE7', 'frmWizardCreditorComm', 'HELP', '', 1, '',
'Print the Letter

Preview the letter, then print it, sign it and mail it. Keep a copy for your records.

Click Back to change your answers, or Finish to close the wizard.');
